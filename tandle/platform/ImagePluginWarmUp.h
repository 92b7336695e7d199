#pragma once

namespace tandle {

// Decodes a tiny PNG the way Qt reads any image file: Qt's image reader loads and asks every
// image-format plugin before it picks one, which costs milliseconds the first time. Safe on any
// thread; run on a pool thread while the first window is built, so the window's first image
// (the search field's clear button) finds the plugins loaded. True when the PNG was decoded.
bool warmUpImagePlugins();

} // namespace tandle
