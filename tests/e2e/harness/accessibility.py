"""Reading the program as a screen reader does: lookups in the accessibility tree."""

from .checks import check


def role_of(acc):
    return acc.getRoleName()


def children(acc):
    try:
        count = acc.childCount
    except Exception:
        return []
    result = []
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            result.append(child)
    return result


def find_all(acc, role=None, name=None, where=None, depth=12):
    """The accessibles in acc's subtree (acc included) of the role and name given, for which
    where(accessible) holds, in the order a screen reader walks them."""
    found = []

    def visit(node, level):
        try:
            matches = ((role is None or role_of(node) == role)
                       and (name is None or node.name == name)
                       and (where is None or where(node)))
        except Exception:
            return
        if matches:
            found.append(node)
        if level < depth:
            for child in children(node):
                visit(child, level + 1)

    visit(acc, 0)
    return found


def find_one(acc, role=None, name=None, where=None):
    found = find_all(acc, role, name, where)
    check(found, f"no accessible with role {role!r} and name {name!r}")
    return found[0]


def text_of(acc):
    text = acc.queryText()
    return text.getText(0, text.characterCount)


def has_state(acc, state):
    return acc.getState().contains(state)


def extents(acc):
    """acc's place on the screen: (x, y, width, height), in Qt's device-independent pixels."""
    e = acc.queryComponent().getExtents(0)
    return (e.x, e.y, e.width, e.height)


def centre(box):
    x, y, w, h = box
    return x + w // 2, y + h // 2


def dialog_texts(dialog):
    """The texts a screen reader reads in a dialog: its labels' names, in order."""
    return [label.name for label in find_all(dialog, role="label") if label.name]
