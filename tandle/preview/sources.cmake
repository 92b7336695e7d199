# Sources of tandle/preview.
