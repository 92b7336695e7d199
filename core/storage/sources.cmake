# Sources of core/storage.
