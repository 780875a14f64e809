#!/usr/bin/env python3
"""A small clipboard manager for the tests, in one of the two ways real ones behave.

  clipboard_manager.py copies   takes a copy of each new clipboard text at once and puts it
                                back when its owner leaves; asked to save the clipboard, it never
                                answers (Xfce's clipman behaves so)
  clipboard_manager.py saves    takes the text only when its owner asks it to save it, answers
                                then, and holds the clipboard once the owner has left

It owns CLIPBOARD_MANAGER and prints one line per thing that happens: "ready", "copied TEXT",
"asked to save", "saved TEXT", "holds the clipboard".
"""

import sys

from Xlib import X, Xatom, display
from Xlib.ext import xfixes
from Xlib.protocol import event


def say(line):
    print(line, flush=True)


def main():
    mode = sys.argv[1]
    d = display.Display()
    d.xfixes_query_version()
    clipboard = d.intern_atom("CLIPBOARD")
    manager = d.intern_atom("CLIPBOARD_MANAGER")
    save_targets = d.intern_atom("SAVE_TARGETS")
    targets = d.intern_atom("TARGETS")
    utf8 = d.intern_atom("UTF8_STRING")
    incoming = d.intern_atom("MANAGER_INCOMING")
    w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                      event_mask=X.PropertyChangeMask)
    w.set_selection_owner(manager, X.CurrentTime)
    d.xfixes_select_selection_input(w, clipboard,
                                    xfixes.XFixesSetSelectionOwnerNotifyMask
                                    | xfixes.XFixesSelectionWindowDestroyNotifyMask
                                    | xfixes.XFixesSelectionClientCloseNotifyMask)
    d.flush()
    say("ready")
    text = None
    save_request = None  # the owner's SAVE_TARGETS request being served
    holding = False
    while True:
        e = d.next_event()
        kind = (e.type, getattr(e, "sub_code", None))
        if kind == d.extension_event.SetSelectionOwnerNotify:
            owner = getattr(e.owner, "id", e.owner)
            if owner == w.id:
                continue
            holding = False
            if owner != X.NONE and mode == "copies":
                w.convert_selection(clipboard, utf8, incoming, X.CurrentTime)
            elif owner == X.NONE and text is not None:
                w.set_selection_owner(clipboard, X.CurrentTime)
                holding = True
                say("holds the clipboard")
        elif kind in (d.extension_event.SelectionWindowDestroyNotify,
                      d.extension_event.SelectionClientCloseNotify):
            if text is not None and not holding:
                w.set_selection_owner(clipboard, X.CurrentTime)
                holding = True
                say("holds the clipboard")
        elif e.type == X.SelectionNotify and e.property == incoming:
            prop = w.get_full_property(incoming, X.AnyPropertyType)
            got = prop.value.decode() if prop and isinstance(prop.value, bytes) else None
            if got is not None:
                text = got
                say(("saved " if save_request else "copied ") + text)
            if save_request:
                req, save_request = save_request, None
                req.requestor.send_event(event.SelectionNotify(
                    time=req.time, requestor=req.requestor, selection=manager,
                    target=save_targets, property=req.property))
        elif e.type == X.SelectionRequest and e.selection == manager:
            say("asked to save")
            if mode == "saves" and e.target == save_targets:
                save_request = e
                w.convert_selection(clipboard, utf8, incoming, e.time)
        elif e.type == X.SelectionRequest and e.selection == clipboard:
            prop = e.property or e.target
            if e.target == targets:
                e.requestor.change_property(prop, Xatom.ATOM, 32, [targets, utf8])
            elif e.target == utf8 and text is not None:
                e.requestor.change_property(prop, utf8, 8, text.encode())
            else:
                prop = X.NONE
            e.requestor.send_event(event.SelectionNotify(
                time=e.time, requestor=e.requestor, selection=e.selection, target=e.target,
                property=prop))
        d.flush()


if __name__ == "__main__":
    main()
