#!/usr/bin/env python3
"""Writes assets/Configs/ChestConfig.json: the gift boxes of levels 1 to 1201.

Each level's bar holds two or three boxes (four every tenth level); the last box of a level sits at the end of the bar and is
the richest. Item 1 is the refresh (new pieces), item 2 the trash bin. Early levels are generous so
that a new player learns both items; later levels keep a steady trickle, with a bigger box every
tenth level. The output is deterministic."""
import json
import random

LAYOUTS = [
    [0.3, 0.6, 1.0],
    [0.4, 1.0],
    [0.35, 0.7, 1.0],
    [0.5, 1.0],
]


def alt(item, count, weight):
    return {"id": item, "count": count, "weight": weight}


def small_box():
    return [[alt(1, 1, 11), alt(2, 1, 9)]]


def end_box(level):
    if level % 10 == 0:
        return [[alt(1, 2, 1), alt(2, 2, 1)], [alt(1, 1, 1), alt(2, 1, 1)]]
    return [[alt(1, 1, 7), alt(2, 1, 7), alt(1, 2, 3), alt(2, 2, 3)]]


def level_boxes(level, rng):
    if level <= 3:
        # The first levels show each item once before anything is left to chance.
        return [
            {"rate": 0.35, "reward": [[alt(1, 1, 1)]]},
            {"rate": 0.7, "reward": [[alt(2, 1, 1)]]},
            {"rate": 1.0, "reward": [[alt(1, 1, 1)], [alt(2, 1, 1)]]},
        ]
    layout = [0.25, 0.5, 0.75, 1.0] if level % 10 == 0 else LAYOUTS[rng.randrange(len(LAYOUTS))]
    boxes = [{"rate": r, "reward": small_box()} for r in layout[:-1]]
    boxes.append({"rate": layout[-1], "reward": end_box(level)})
    return boxes


def main():
    rng = random.Random(20261222)
    config = {str(level): level_boxes(level, rng) for level in range(1, 1202)}
    with open("assets/Configs/ChestConfig.json", "w") as f:
        json.dump(config, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
