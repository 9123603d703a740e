#pragma once

namespace pevo {

class TForm1;

// Names for a screen reader on the controls that show no caption of their
// own: the edit boxes after their labels, the lists after their counters'
// captions, the browser. Buttons, check boxes and labels are read by their
// captions as they change.
void nameControls(TForm1 &form);

} // namespace pevo
