#!/usr/bin/env python3
# Writes the repeaters by caste and class layouts (code 35 from 2011-12):
# dw_rep_rptrbyclassandcaste_state, _dst, _Blk, _cls and their management-group twins _G. The
# build runs it (scripts/layouts/generate.py) with the generated root as its argument; the names
# and the arguments each declares, in the order passed, are the enrolment dispatcher's leaves.
#
# The repeaters of classes I to XII by sex of the year's open schools (KARVO_KeyVar, status 0)
# from KARVO_Repeaters09, item groups 1 (the four castes) and 2 (the Muslim pupils, out of the
# total): a row per place, item group and item, each item group of a place closed by its "Total".
# The groups are not added together (the pupils of group 2 are among those of group 1).
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import footer, obj, q  # noqa: E402
import enr_common as ec  # noqa: E402

STEM = "dw_rep_rptrbyclassandcaste"
TITLE = "R e p e a t e r s      b y      C l a s s    a n d     C a s t e"
ITEM_GROUPS = [(1, "Repeaters by Caste"), (2, "Repeaters by Caste ( out of Total )"),
               (3, "Repeaters by Reasons of Repeatition ( out of Total )")]
# The place each member's rows are grouped by: its columns, the header's caption and the column it
# shows, the place's join and the condition of the place passed first.
LEVELS = {
    "state": dict(cols=[], group=None),
    "dst": dict(cols=[("SUBSTR(k.SchCd, 1, 4)", "DistCd"), ("d.DistName", "DistName")],
                group=kit.grouping("dst")),
    "blk": dict(cols=[("d.DistName", "DistName"), ("b.BlkName", "BlkName")], group=kit.grouping("blk", by="BlkName"),
                join=kit.join("blk", "k.BlkCd"), where="SUBSTR(k.SchCd, 1, 4) = :TDistCd"),
    # the clusters of a block
    "cls": dict(cols=[("d.DistName", "DistName"), ("c.CluName", "CluName")], group=kit.grouping("cls", by="CluName"),
                join=kit.join("cls", "k.CluCd"), where="k.BlkCd = :TBlkCd"),
}
COUNTS = [f"C{n}_{s}" for n in range(1, 13) for s in "BG"]


def layout(name, args, lv, grp):
    L_ = LEVELS[lv]
    sel = ["d.StatName statname"] + [f"{e} {n}" for e, n in L_["cols"]]
    sel += ["r.ItemIdGroup ItemIdGroup", "r.ItemId ItemId", f"{kit.CATEGORY_TEXT} SchCat_Desc"]
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} SchMgt_Desc")
    sel += [f"SUM(COALESCE(r.{c}, 0)) {c}" for c in COUNTS]
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0", "r.ItemIdGroup IN (1, 2)"]
    where += kit.selection_filters("k", group=grp)
    if "where" in L_:
        where.append(L_["where"])
    out = ec.head(name, args)
    sources = ["FROM KARVO_KeyVar k", "JOIN KARVO_Repeaters09 r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year",
               kit.join("dst", "SUBSTR(k.SchCd, 1, 4)")] + ([L_["join"]] if "join" in L_ else [])
    out += ec.sql_lines(sel, sources, where, ["d.StatName"] + [e for e, _ in L_["cols"]] + ["r.ItemIdGroup", "r.ItemId"])
    out.append("columns:")
    labels = {"statname": "State", "DistCd": "District Code", "DistName": "District", "BlkName": "Block",
              "CluName": "Cluster", "ItemIdGroup": "Item Group", "SchCat_Desc": "Category", "SchMgt_Desc": "Management"}
    for item in sel:
        col = item.rsplit(" ", 1)[1]
        if col in labels:
            typ = "number" if col == "ItemIdGroup" else "string"
            out.append(f"  - {{name: {col}, type: {typ}, label: {q(labels[col])}}}")
        elif col == "ItemId":
            out.append("  - {name: ItemId, type: number}")
        else:
            out.append(f"  - {{name: {col}, type: number}}")
    out.append("codetables:")
    out.append("  ItemIdGroup:\n    values:")
    out += [f"      - [{v}, {q(t)}]" for v, t in ITEM_GROUPS]
    out.append("  ItemId: {layout: ddw_caste, data: entity_id, display: entity_desc}")
    sort = ([f"{L_['group'][2]} A"] if L_["group"] else []) + ["ItemIdGroup A", "ItemId A"]
    out.append("sort: " + q(", ".join(sort)))
    # the place's group (where the member has one), then the item group's with its total
    out.append("groups:")
    level = 0
    if L_["group"]:
        key, caption, shown = L_["group"]
        level += 1
        out += [f"  - by: [{key}]", "    header:", "  " + obj(text=caption), "  " + obj(column=shown)]
    level += 1
    out += ["  - by: [ItemIdGroup]", "    header:", "  " + obj(column="ItemIdGroup"), "    trailer:",
            "  " + obj(text="Total", over="item")]
    out += ["  " + obj(expression=f"Sum({c} for group {level})", format="#,##0", align="right", over=c)
            for c in COUNTS]
    out.append("grid: [" + ", ".join(["item"] + COUNTS) + "]")
    out.append("bands:")
    out.append("  header:")
    out.append(kit.table_no())
    out.append(obj(text=TITLE, name="title_t", align="center", row=1))
    r = 2
    if lv != "state":
        out += kit.state(r, "statname")
    if lv in ("blk", "cls"):
        out += [obj(text=kit.caption("dst"), row=r), obj(column="DistName", row=r)]
    out += kit.year(r, format="[general]"); r += 1
    out += kit.category(r, "SchCat_Desc")
    out += kit.management(r, None if grp else "SchMgt_Desc", mark=grp)
    out += kit.area(r, "[general]"); r += 1
    out.append(obj(text="Caste", row=r, rows=2, over="item"))
    for n in range(1, 13):
        out.append(obj(text=f"Class {kit.roman(n)}", row=r, over=[f"C{n}_B", f"C{n}_G"]))
        out.append(obj(text="Boys", row=r + 1, over=f"C{n}_B"))
        out.append(obj(text="Girls", row=r + 1, over=f"C{n}_G"))
    out.append("  detail:")
    out.append(obj(column="ItemId", name="item"))
    out += [obj(column=c, format="#,##0", align="right") for c in COUNTS]
    out += footer()
    return "\n".join(out) + "\n"


def main():
    # the cluster-wise layouts are the host's
    for name, lv, grp, args in ec.leaves_of(STEM, {"isblk": "TBlkCd"}):
        kit.write("host" if lv == "cls" else "viewmaker", name, layout(name, args, lv.lower(), grp))


if __name__ == "__main__":
    main()
