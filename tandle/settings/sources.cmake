# Sources of tandle/settings.
