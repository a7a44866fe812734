#pragma once
// Marks a function as part of a deliverable's exported interface. Everything
// else is built with hidden visibility; the deliverable's export list decides
// which marked names its shared library actually exports.
#define KEL_EXPORT __attribute__((visibility("default")))
