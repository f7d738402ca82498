// The Hex display mode: every file in the hex editor.
#include "app/main_window.h"

#include "viewers/hexedit/hex_editor.h"
#include "viewers/viewer_kind.h"

#include <QStackedWidget>

namespace quintex {

void TForm1::connectHexView() {
  connect(hexedit, &THexEditor::stateChanged, this, [this] { updateEditActions(); });
}

void TForm1::ShowAsHex() {
  pcontent->setCurrentWidget(hexedit);
  // A file that cannot be read is not caught here: it is shown as an error and the history
  // keeps no entry for it.
  hexedit->load(CurrentFile);
  ShowFileStatus(CurrentFile);
  ViewerKind = viewer_kind::kHex;
  updateEditActions();
}

} // namespace quintex
