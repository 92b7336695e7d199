# Sources of tandle/annotation.
