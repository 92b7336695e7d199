# Sources of tandle/presentation.
