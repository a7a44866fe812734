// Module anchor: keeps the archive non-empty while the module grows.
