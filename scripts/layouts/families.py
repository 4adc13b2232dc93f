# The one writer of a families table (host/generated_layouts.cpp is its one reader): many layouts
# that share a few texts, written as the texts with @KEY@ places, the members' value sets and the
# families. A layout is a family's stem followed by a member's suffix; its text is the member's
# text with every place filled from the family's values, then the member's value set (@NAME@ is
# the layout's name).
#
# The file is two YAML documents: first the index, every name of the table, which the program
# reads at the first lookup of a name no file holds; then, after a line `---`, the table itself,
# read at the first lookup of one of the index's names.
#
#   index:
#     - Dw_Rep_X_Dst
#   ---
#   texts:   {key: text}
#   argsets: {key: {KEY: value}}
#   families:
#     - stem: Dw_Rep_X
#       values: {KEY: value}
#       members: {"_Dst": [text key, argset key]}
import json, os

import tabular as kit


def scalar(text, indent):
    """A YAML scalar holding `text` exactly: a literal block where it can be one, else quoted."""
    block = "\n" in text and not any(c < " " and c != "\n" for c in text) and not text.endswith("\n\n") \
        and not text.startswith((" ", "\n"))
    if not block:
        return json.dumps(text, ensure_ascii=False)
    pad = " " * indent
    body = "\n".join(pad + l if l else "" for l in text.rstrip("\n").split("\n"))
    return ("|2\n" if text.endswith("\n") else "|2-\n") + body


def write(lib, table, comments, texts, argsets, families):
    """Writes the table <root>/<lib>/<table>.families with the kit's writer (its stamp first).
    comments: the file's lines after the stamp (each starting with #); texts: {key: text}; argsets:
    {key: {KEY: value}}; families: [(stem, values, {suffix: (text key, argset key)})] in order.
    A name that an earlier family holds already (names are matched without regard to case) is
    left out of the later one. Returns the path and the number of layouts written."""
    path = os.path.join(kit.root(), lib, table + ".families")
    names, seen, kept = [], set(), []
    for stem, values, members in families:
        own = {}
        for suffix, (t, a) in members.items():
            name = stem + suffix
            if name.lower() in seen:
                print(f"{path}: {name} is an earlier family's; left out of {stem}")
                continue
            own[suffix] = (t, a)
            if t not in texts or a not in argsets:
                raise SystemExit(f"{path}: {name} takes an unknown text {t} or value set {a}")
            seen.add(name.lower())
            names.append(name)
        if own:
            kept.append((stem, values, own))
    families = kept
    lines = list(comments) + ["index:"] + [f"  - {json.dumps(n)}" for n in names] + ["---", "texts:"]
    for k in sorted(texts):
        lines.append(f"  {k}: " + scalar(texts[k], 4))
    lines.append("argsets:")
    for k in sorted(argsets):
        if not argsets[k]:
            lines.append(f"  {k}: {{}}")
            continue
        lines.append(f"  {k}:")
        for kk in sorted(argsets[k]):
            lines.append(f"    {kk}: " + scalar(argsets[k][kk], 6))
    lines.append("families:")
    for stem, values, members in families:
        lines.append(f"  - stem: {json.dumps(stem)}")
        if values:
            lines.append("    values:")
            for kk in sorted(values):
                lines.append(f"      {kk}: " + scalar(values[kk], 8))
        else:
            lines.append("    values: {}")
        lines.append("    members:")
        for sfx in sorted(members):
            lines.append(f"      {json.dumps(sfx)}: [{members[sfx][0]}, {members[sfx][1]}]")
    return kit.write(lib, table, lines, ext=".families"), len(names)
