#pragma once

class QDialog;

namespace dravel {

enum class DialogPlacement { Own, CentredOnScreen };

// Runs dialog modally above every window of Dravel: the dialog stays on top itself, and a main
// window that stays on top gives that up until the dialog closes, so it can never cover it.
// CentredOnScreen opens it with its frame in the middle of the primary screen; Own leaves its
// place to it.
int RunModal(QDialog &dialog, DialogPlacement placement = DialogPlacement::Own);

} // namespace dravel
