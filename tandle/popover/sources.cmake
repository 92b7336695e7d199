# Sources of tandle/popover.
