# Sources of tandle/spotlight.
