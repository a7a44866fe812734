// Replaced by the settings store and the file-system layer.
