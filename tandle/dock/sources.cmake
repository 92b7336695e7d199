# Sources of tandle/dock.
