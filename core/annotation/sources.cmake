# Sources of core/annotation.
