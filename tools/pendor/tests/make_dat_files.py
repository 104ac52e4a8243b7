#!/usr/bin/python3
"""Writes the reference configuration data files with struct, independent of
the program's writer: <folder>/hopper.dat, flipper.dat, laminator.dat."""
import struct
import sys

def text(s, units):
    b = s.encode('utf-16-le')[:units * 2]
    return b + b'\0' * (units * 2 - len(b))

def header(module_type, version):
    return struct.pack('<5i', 0x514C5431, module_type, version, 4, 0)

folder = sys.argv[1]
with open(folder + '/hopper.dat', 'wb') as f:
    f.write(header(7, 1) + text('ST V1.02', 12) + text('AB12', 16) + struct.pack('<5i', 10, -20, 300000, 0, 7))
with open(folder + '/flipper.dat', 'wb') as f:
    f.write(header(6, 1) + text('FLIPPER V2.00', 12) + text('SN-0123456789ABC', 16)
            + struct.pack('<6i', 1, 2, 3, 4, 5, -6))
with open(folder + '/laminator.dat', 'wb') as f:
    body = struct.pack('<9i', 11, 12, 13, -1, 7, 2, 100, 200, 6) + text('WELCOME TO BRELO', 16)
    body += struct.pack('<16i', *range(1000, 1016)) + struct.pack('<30i', *range(-15, 15))
    f.write(header(5, 2) + text('LAMI V1.00.01', 12) + text('LM00112233445566', 16) + body)
