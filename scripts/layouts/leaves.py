# The dispatchers' leaves as the build prints them (tools/leaves, `tavo_leaves --write DIR`): the
# one source of which layout names a dispatcher builds and which arguments each takes. A
# generator reads them here and never restates a dispatcher's naming or argument rules.
#
#   import leaves
#   for leaf in leaves.read("sch"):     # sch, enr, tch, master, repcards, consistency, relka, edi
#       leaf.code, leaf.level, leaf.variant, leaf.base, leaf.layout, leaf.args, leaf.selection
#
# leaf.args is a tuple of (value, type) in the order passed: value the selection value the
# dispatcher passes ("isyear", "isdistcd", "left(isdistcd,2)", "iimgt_array", a constant "50"),
# type the layout argument type ("string", "number", "number list").
#
#   leaves.titles(1)                    # {code: title} of the report catalogue's category 1
#   leaves.predesigned_titles()         # {code: title} of the pre-designed reports
#   leaves.by_layout("tch")             # {layout name in lower case: [its leaves]}
#   leaves.argument_kinds()             # the argument table: [(kind, value, type, name, filter)]
#   leaves.arguments(of_name, name_of)  # [(name, type)] a layout declares for its leaves
#   leaves.declared(items)              # those as the lines of a layout file's `arguments:`
import os
from collections import namedtuple

Leaf = namedtuple("Leaf", "code level variant base layout args selection")
COLUMNS = ["code", "level", "variant", "base", "layout", "args", "selection"]


def folder():
    """The folder of the leaf tables: $TAVO_LEAVES (the build sets it for the generators)."""
    d = os.environ.get("TAVO_LEAVES")
    if not d:
        raise SystemExit("TAVO_LEAVES is not set: the generators run from the build (cmake --build build)")
    return d


def read(name):
    path = os.path.join(folder(), name + ".tsv")
    out = []
    with open(path, encoding="utf-8") as fh:
        header = None
        for n, line in enumerate(fh, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                if cells != COLUMNS:
                    raise SystemExit(f"{path}:{n}: the header is not {' '.join(COLUMNS)}")
                header = cells
                continue
            if len(cells) != len(COLUMNS):
                raise SystemExit(f"{path}:{n}: {len(cells)} cells, not {len(COLUMNS)}")
            code, level, variant, base, layout, args, selection = cells
            parsed = tuple(tuple(a.rsplit(":", 1)) for a in args.split("; ")) if args else ()
            if base == "?":
                raise SystemExit(f"{path}:{n}: the dispatcher's choice does not come back to {layout}")
            out.append(Leaf(int(code), level, variant, base, layout, parsed, selection))
    return out


def lines(name, header):
    """The lines of <name>.tsv beside the leaves, after its comments and its header, as lists of
    cells; a line of another number of cells than the header stops the build."""
    path = os.path.join(folder(), name + ".tsv")
    width = len(header.split("\t"))
    with open(path, encoding="utf-8") as fh:
        for n, line in enumerate(fh, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#") or line == header:
                continue
            cells = line.split("\t")
            if len(cells) != width:
                raise SystemExit(f"{path}:{n}: {len(cells)} cells, not {width}")
            yield cells


def titles(category):
    """{code: title} of the report catalogue's rows of a category (catalogue.tsv beside the leaves)."""
    return {int(code): title for cat, code, title in lines("catalogue", "category\tcode\ttitle") if int(cat) == category}


def predesigned_titles():
    """{code: title} of the pre-designed reports (predesigned_catalogue.tsv beside the leaves);
    a code listed twice keeps its first title."""
    out = {}
    for code, title in lines("predesigned_catalogue", "code\ttitle"):
        out.setdefault(int(code), title)
    return out


def argument_kinds():
    """[(kind, value, type, name, filter)] of the dispatchers' argument table (args.tsv beside the
    leaves): one row per kind of argument, value as the leaves print it ("K" the number a constant
    or the years back carry), name the layout argument the kit binds it to ("-": each family's own)."""
    return [tuple(cells) for cells in lines("args", "kind\tvalue\ttype\tname\tfilter")]


def by_layout(*names):
    """{layout name in lower case: [the leaves that retrieve it]} over the tables named, in the
    order of their leaves."""
    out = {}
    for name in names:
        for leaf in read(name):
            out.setdefault(leaf.layout.lower(), []).append(leaf)
    return out


def arguments(of_name, name_of, constants=(), last=None):
    """The arguments [(name, type)] a layout declares for the leaves that retrieve it, in the
    order they pass them. name_of(value, type) is the layout's name for a value the dispatcher
    passes (None: the layout knows no such value); the constants passed take the names of
    `constants` in turn. With `last`, the list ends at that argument: the ones after it are
    passed but not read. Where leaves of one name pass lists of different lengths, the layout
    declares the shortest, which every other list must begin with (extra arguments are ignored)."""
    lists = []
    layout = of_name[0].layout
    for leaf in of_name:
        items, k = [], 0
        for value, typ in leaf.args:
            if value[:1].isdigit():
                if k >= len(constants):
                    raise SystemExit(f"{layout} (code {leaf.code}): no name for the constant {value} passed")
                name, k = constants[k], k + 1
            else:
                name = name_of(value, typ)
            if name is None:
                raise SystemExit(f"{layout} (code {leaf.code}): no argument is known for '{value}'")
            if any(n == name for n, _ in items):
                raise SystemExit(f"{layout} (code {leaf.code}): two arguments named {name}")
            items.append((name, typ))
            if name == last:
                break
        if last is not None and items[-1:] and items[-1][0] != last:
            raise SystemExit(f"{layout} (code {leaf.code}): the dispatcher does not pass {last}")
        lists.append(items)
    shortest = min(lists, key=len)
    for items in lists:
        if items[:len(shortest)] != shortest:
            raise SystemExit(f"{layout} is passed different argument lists: {shortest} and {items}")
    return shortest


def declared(items):
    """The lines of a layout file's `arguments:` list for [(name, type)]."""
    return [f"  - {{name: {n}, type: {t}}}" for n, t in items]


class Args(list):
    """The names of a layout's arguments in the order passed, with their types (.types)."""

    def __init__(self, items):
        super().__init__(n for n, _ in items)
        self.types = dict(items)

    def grouped(self):
        """A management group: the management argument is a number list."""
        return self.types.get("TMgt") == "number list"
