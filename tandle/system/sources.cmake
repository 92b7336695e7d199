# Sources of tandle/system.
