# Sources of tandle/shell.
