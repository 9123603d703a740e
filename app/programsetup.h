#pragma once

class QWebEngineProfile;

namespace pevo {

// The program's start up to its window, in the steps the start-up benchmark
// takes too, so that it measures the program's own start.

// Before the application object exists: the event dispatcher, the engine's
// locale and shared graphics contexts.
void prepareToolkit();

// Once the application object exists: its names, its font and the engine's
// and the toolkit's texts.
void setUpApplication();

// The profile of the main browser and the pop-up windows: their user agent
// and the pages' language.
void setUpProfile(QWebEngineProfile &profile);

} // namespace pevo
