#!/usr/bin/env python3
"""Writes a kavolenz-sim script of whole games with about 10,000 real ticks, for timing the driver:
    tools/sim/bench_script.py > game10k.sim && hyperfine 'build/kavolenz-sim --dir /tmp < game10k.sim'
Each real tick prints one "width shpD" line, so the ticks run can be counted in the output."""
import pathlib
import random
import re

# The key codes as the game names them, so this script never disagrees with the rules.
KEY_CODES = dict(re.findall(r"constexpr std::int16_t k(\w+) = (\d+);",
                            (pathlib.Path(__file__).resolve().parents[2] / "src/game/key_codes.h").read_text()))

rng = random.Random(7)
lines = ["# 41 games of 420 ticks, arrows pressed now and then", "load"]
for _ in range(41):
    lines.append("random " + " ".join(f"{rng.random():.6f}" for _ in range(400)))
    lines.append("start")
    for _ in range(420):
        roll = rng.random()
        if roll < 0.25:
            lines.append(f"key {KEY_CODES['Left']}")
        elif roll < 0.5:
            lines.append(f"key {KEY_CODES['Right']}")
        elif roll < 0.6:
            lines.append(f"key {KEY_CODES['Up']}")
        lines.append("tick")
lines.append("close")
print("\n".join(lines))
