# Sources of tandle/compact.
