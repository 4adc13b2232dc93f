# What the generators of one enrolment family each (survival.py, scst_govtpvt.py, avg_in_school.py,
# retention.py) do alike: the leaves of their stem and the lines of a file's head. The layout
# pieces they share, and the writer, are the kit's (tabular.py).
import leaves
import tabular as kit


def leaves_of(stem, renamed=None):
    """(name, level, management group, [(argument, type)]) of every leaf of the enrolment events
    whose layout is `stem` + "_" + a level (+ "_g"), in name order; the arguments by the kit's
    names (`renamed` first)."""
    for key, of_name in sorted(leaves.by_layout("enr", "enr40").items()):
        if not key.startswith(stem + "_"):
            continue
        parts = key[len(stem) + 1:].split("_")
        args = leaves.arguments(of_name, kit.names(renamed=renamed))
        yield of_name[0].layout, parts[0], parts[1:] == ["g"], args


def head(name, args):
    """The first lines of a tabular layout file after the stamp: the name and the arguments."""
    return [f"name: {name}", "style: tabular", "orientation: landscape", "arguments:"] + leaves.declared(args)


def sql(select, sources, where, group):
    """The `sql:` lines of a layout: the selected items, the sources (the FROM table and its joins,
    one a line), the conditions joined by AND and the grouping."""
    return (["sql: |", "  SELECT " + ",\n    ".join(select)] + ["  " + s for s in sources]
            + ["  WHERE " + "\n    AND ".join(where), "  GROUP BY " + ", ".join(group)])


def columns(select, labels, label_of, numbers=()):
    """The `columns:` lines of the selected items (SQL ending in its alias): a place, caption or
    code column by its label in `labels` (a string unless it is in `numbers`), every other one a
    figure, labelled label_of(name)."""
    out = ["columns:"]
    for item in select:
        col = item.rsplit(" ", 1)[1]
        typ = "number" if col in numbers or col not in labels else "string"
        label = labels[col] if col in labels else label_of(col)
        out.append(f"  - {{name: {col}, type: {typ}, label: {kit.q(label)}}}")
    return out
