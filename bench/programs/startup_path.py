#!/usr/bin/env python3
"""Lists the archive members whose code one zentra2 run executes, in the
form of programs/startup_path.ld, to bring that script up to date when the
library or the toolchain changes.

Usage: startup_path.py PROGRAM LINK_MAP INPUT > NEW && mv NEW programs/startup_path.ld

(The script reads its header from programs/startup_path.ld, so its output
must not be redirected onto that file: the shell would empty it first.)

PROGRAM is a static program built with the script's current list (any list
will do), LINK_MAP its link map (the build writes PROGRAM.map beside it),
INPUT the file given to it as standard input. The run is traced one
instruction at a time under gdb, so it takes some seconds.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

TRACE = r'''
import gdb
gdb.execute("set pagination off")
gdb.execute("starti < {input} > /dev/null")
addresses = set()
inferior = gdb.selected_inferior()
while inferior.threads():
    try:
        addresses.add(gdb.selected_frame().pc())
        gdb.execute("stepi", to_string=True)
    except gdb.error:
        break
with open("{output}", "w") as out:
    out.write("\n".join("%x" % a for a in sorted(addresses)))
'''

HEADER = open(os.path.join(os.path.dirname(__file__), '..', '..', 'programs',
                           'startup_path.ld')).read().split('SECTIONS')[0]


def executed_addresses(program, input_path):
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, 'trace.py')
        output = os.path.join(scratch, 'addresses')
        with open(script, 'w') as f:
            f.write(TRACE.format(input=input_path, output=output))
        subprocess.run(['gdb', '-q', '-batch', '-x', script, program], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return [int(line, 16) for line in open(output) if line.strip()]


def text_sections(link_map):
    """(start, size, owner) of every text input section in a GNU ld map."""
    sections = []
    pending = None
    for line in open(link_map).read().split('\n'):
        alone = re.match(r'^ (\.text[\w.$-]*)\s*$', line)
        if alone:
            pending = alone.group(1)
            continue
        placed = re.match(r'^ (\.[\w.$-]+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$', line)
        name = placed.group(1) or pending if placed else None
        pending = None
        if placed and name and name.startswith('.text'):
            start, size = int(placed.group(2), 16), int(placed.group(3), 16)
            if start and size:
                sections.append((start, size, placed.group(4)))
    return sorted(sections)


def pattern(owner):
    member = re.match(r'.*/([^/]+\.a)\(([^)]+)\)$', owner)
    if member:
        return '*%s:%s' % member.groups()
    return '*' + owner.split('/')[-1]


def main():
    program, link_map, input_path = sys.argv[1:4]
    sections = text_sections(link_map)
    starts = [s[0] for s in sections]
    patterns = ['*libiolib.a:*', '*main.cpp.o']
    for address in executed_addresses(program, input_path):
        i = bisect.bisect_right(starts, address) - 1
        if i >= 0 and address < sections[i][0] + sections[i][1]:
            p = pattern(sections[i][2])
            if p not in patterns and not p.startswith('*libiolib.a:'):
                patterns.append(p)
    sys.stdout.write(HEADER + 'SECTIONS\n{\n  .text.startup_path :\n  {\n')
    for p in patterns:
        sys.stdout.write('    %s(.text .text.*)\n' % p)
    sys.stdout.write('  }\n}\nINSERT BEFORE .text;\n')


if __name__ == '__main__':
    main()
