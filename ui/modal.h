#pragma once

class QDialog;

namespace dravel {

// Runs dialog modally above every window of Dravel: the dialog stays on top itself, and a main
// window that stays on top gives that up until the dialog closes, so it can never cover it.
int RunModal(QDialog &dialog);

} // namespace dravel
