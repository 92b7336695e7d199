# Sources of core/capture.
