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


def titles(category):
    """{code: title} of the report catalogue's rows of a category (catalogue.tsv beside the leaves)."""
    path = os.path.join(folder(), "catalogue.tsv")
    out = {}
    with open(path, encoding="utf-8") as fh:
        for n, line in enumerate(fh, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#") or line == "category\tcode\ttitle":
                continue
            cells = line.split("\t")
            if len(cells) != 3:
                raise SystemExit(f"{path}:{n}: {len(cells)} cells, not 3")
            if int(cells[0]) == category:
                out[int(cells[1])] = cells[2]
    return out
