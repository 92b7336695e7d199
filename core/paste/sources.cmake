# Sources of core/paste.
