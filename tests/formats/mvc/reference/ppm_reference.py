#!/usr/bin/env python3
"""Reference model of the PPM block coder used by the compressed mvc container.

This is a second, deliberately plain implementation of the block coder of
compression types 3, 4 and 6, kept next to the tests so that the C++ coder can
be compared with it byte for byte.  It uses the Python standard library only.

Commands:

    ppm_reference.py encode [--order N] [--memory MB] [--type T] < raw > packed
    ppm_reference.py decode [--size N] < packed > raw
    ppm_reference.py selftest

Block layout: a 4-byte little-endian header word
0x6000 + (memory - 1) * 16 + (order - 1), then the range coder's bytes.  The
decoder takes order and memory from the header word; --size is the expected
unpacked size (the container's UnpackedSize) and makes decoding fail when more
bytes would come out.

The model memory is not really allocated: only the unit accounting of the
arena decides when the model restarts, so the arena is simulated with byte
offsets and the model lives in Python objects.
"""

import argparse
import random
import sys

M32 = 0xFFFFFFFF

# Compression types of the container that use this coder: (order, MiB).
CONTAINER_TYPES = {3: (5, 25), 4: (13, 100), 6: (2, 10)}

# ---------------------------------------------------------------------------
# Model memory
# ---------------------------------------------------------------------------

UNIT = 12
RESERVE_BYTES = 196608          # 16,384 units held back until memory runs short
CLASS_SIZES = [1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24] + list(range(28, 129, 4))
CLASS_OF = [0] * 129
for _u in range(1, 129):
    CLASS_OF[_u] = next(i for i, s in enumerate(CLASS_SIZES) if s >= _u)
LAST_CLASS = len(CLASS_SIZES) - 1


class Arena:
    """Unit allocator; blocks are byte offsets, None means "none"."""

    def __init__(self, size_mb):
        self.size = size_mb * 1048576
        self.reset()

    def reset(self):
        self.lists = [[] for _ in CLASS_SIZES]   # LIFO: last element is taken
        self.low = RESERVE_BYTES
        self.high = self.size // UNIT * UNIT
        self.reserve_held = True

    def _give_tail(self, off, r):
        # A remainder that is not a class size is handed out as the next
        # smaller class first, then the rest (which always is a class size).
        k = CLASS_OF[r]
        if CLASS_SIZES[k] != r:
            part = CLASS_SIZES[k - 1]
            self.lists[k - 1].append(off)
            off += part * UNIT
            r -= part
        self.lists[CLASS_OF[r]].append(off)

    def take_units(self, n):
        i = CLASS_OF[n]
        if self.lists[i]:
            return self.lists[i].pop()
        size = CLASS_SIZES[i] * UNIT
        if self.low + size <= self.high:
            off = self.low
            self.low += size
            return off
        if self.reserve_held:
            self.reserve_held = False
            blocks = self.lists[LAST_CLASS]
            for b in range(RESERVE_BYTES // (128 * UNIT)):
                blocks.append(b * 128 * UNIT)
        for j in range(i + 1, LAST_CLASS + 1):
            if self.lists[j]:
                off = self.lists[j].pop()
                self._give_tail(off + CLASS_SIZES[i] * UNIT, CLASS_SIZES[j] - CLASS_SIZES[i])
                return off
        return None

    def take_context_unit(self):
        if self.high != self.low:
            self.high -= UNIT
            return self.high
        return self.take_units(1)

    def grow_block(self, off, n):
        if CLASS_OF[n] == CLASS_OF[n + 1]:
            return off
        new = self.take_units(n + 1)
        if new is None:
            return None
        self.lists[CLASS_OF[n]].append(off)
        return new

    def shrink_block(self, off, n, m):
        i0, i1 = CLASS_OF[n], CLASS_OF[m]
        if i0 == i1:
            return off
        if self.lists[i1]:
            new = self.lists[i1].pop()
            self.lists[i0].append(off)
            return new
        self._give_tail(off + CLASS_SIZES[i1] * UNIT, CLASS_SIZES[i0] - CLASS_SIZES[i1])
        return off

    def return_block(self, off, n):
        self.lists[CLASS_OF[n]].append(off)


# ---------------------------------------------------------------------------
# Model
# ---------------------------------------------------------------------------

BINARY_SEED = [0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x5FFB, 0x5545, 0x63D1, 0x5D9D,
               0x64A1, 0x5ABC, 0x6632, 0x6051, 0x68F6, 0x549B, 0x6BCA, 0x3AB0]
ESCAPE_ESTIMATE = [25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2]
BINARY_COLUMN = [2 * n if n <= 5 else (12 if n <= 49 else 14) for n in range(256)]


def _diff_class(d):
    if d <= 3:
        return d
    if d <= 11:
        return ((d - 4) >> 1) + 4
    if d <= 43:
        return ((d - 12) >> 2) + 8
    return ((d - 44) >> 3) + 16


DIFF_CLASS = [_diff_class(d) for d in range(256)]
END_MARKER = 256                 # a symbol no state holds
SKIP_NONE, SKIP_ONE, SKIP_TWO = 0, 1, 2


class PPMError(Exception):
    """The block cannot be packed or unpacked (the coder answers 0)."""


class _Restart(Exception):
    """The arena ran out while the model was learning."""


class State:
    __slots__ = ('sym', 'freq', 'nxt')

    def __init__(self, sym, freq, nxt):
        self.sym = sym
        self.freq = freq
        self.nxt = nxt


class Context:
    # count: StateCount; total: FreqTotal; arr/arr_off: StateArray (list of
    # states and its arena offset); one: the inline state of a binary or
    # pending context; shorter: ShorterContext.
    __slots__ = ('count', 'total', 'arr', 'arr_off', 'one', 'shorter', 'off')

    def __init__(self, off):
        self.off = off
        self.count = 0
        self.total = None
        self.arr = None
        self.arr_off = None
        self.one = State(None, None, None)   # unset until the model writes it
        self.shorter = None


class Model:
    def __init__(self, order, size_mb, decoding, data=b''):
        self.order = order
        self.arena = Arena(size_mb)
        self.decoding = decoding
        self.data = data
        self.pos = 0
        self.out = bytearray()
        self.restarts = 0
        self.stamp_wraps = 0
        self.low = 0
        self.range = M32
        self.code = 0
        self.new_escape = 0
        self.masked = 0
        self.last = None

    # -- range coder ------------------------------------------------------

    def _next_byte_into_code(self):
        if self.pos < len(self.data):
            self.code = ((self.code << 8) | self.data[self.pos]) & M32
        else:
            self.code = M32
        self.pos += 1

    def start_decoder(self):
        self.low, self.code, self.range = 0, 0, M32
        for _ in range(4):
            self._next_byte_into_code()

    def normalise(self):
        while True:
            if (self.low ^ ((self.low + self.range) & M32)) >= 1 << 24:
                if self.range >= 1 << 15:
                    return
                self.range = (-self.low) & 0x7FFF
            if self.decoding:
                self._next_byte_into_code()
            else:
                self.out.append(self.low >> 24)
            self.low = (self.low << 8) & M32
            self.range = (self.range << 8) & M32

    def flush(self):
        for _ in range(4):
            self.out.append(self.low >> 24)
            self.low = (self.low << 8) & M32

    def _divide(self, total):
        """First half of coding an interval: Range / total; the decoder's target."""
        self.range //= total
        if self.range == 0:
            raise PPMError('range underflow')
        if self.decoding:
            return ((self.code - self.low) & M32) // self.range
        return None

    def _interval(self, lo, hi):
        self.low = (self.low + self.range * lo) & M32
        self.range = (self.range * ((hi - lo) & M32)) & M32

    # -- model set-up -----------------------------------------------------

    def _context(self):
        off = self.arena.take_context_unit()
        if off is None:
            raise _Restart()
        return Context(off)

    def reset_model(self):
        self.arena.reset()
        root = self._context()
        self.pending = root
        root.count = 256
        root.total = 257
        root.shorter = None
        root.arr_off = self.arena.take_units(128)
        root.arr = [State(i, 1, None) for i in range(256)]
        self.last_hit = 0
        self.gap = 1
        s = root.arr[0]
        i = 1
        while True:
            c = self._context()
            s.nxt = c
            c.count = 1
            c.shorter = self.pending
            self.pending = c
            if i == self.order:
                break
            s = State(0, 1, None)
            c.one = s
            i += 1
        self.pending.count = 0
        self.active = self.top = self.pending.shorter
        self.binary = [[16384 - BINARY_SEED[k] // (i + 2) for k in range(16)] for i in range(128)]
        self.escape = [[[(4 * i + 10) * 8, 3, 3] for _ in range(8)] for i in range(43)]
        self.root_escape = [0, 7, 0]
        self.mask = [0] * 256
        self.stamp = 1

    # -- coding in one context ----------------------------------------------

    def code_binary(self, ctx, c):
        s = ctx.one
        row = self.binary[s.freq - 1]
        col = self.last_hit + BINARY_COLUMN[ctx.shorter.count - 1]
        e = row[col]
        self.range >>= 14
        if self.decoding:
            hit = ((self.code - self.low) & M32) // self.range < e
        else:
            hit = s.sym == c
        if hit:
            self._interval(0, e)
            self.last = s
            if s.freq < 128:
                s.freq += 1
            row[col] = (e + 128 - ((e + 32) >> 7)) & 0xFFFF
            self.last_hit = 1
        else:
            self._interval(e, 16384)
            v = (e - ((e + 32) >> 7)) & 0xFFFF
            row[col] = v
            self.new_escape = ESCAPE_ESTIMATE[v >> 10]
            self.masked = 1
            self.mask[s.sym] = self.stamp
            self.last_hit = 0
            self.last = None

    def code_first(self, ctx, c):
        total = ctx.total
        arr = ctx.arr
        p = arr[0]
        target = self._divide(total)
        if (target < p.freq) if self.decoding else (p.sym == c):
            self._interval(0, p.freq)
            self.last_hit = 1 if 2 * p.freq > total else 0
            self.last = p
            p.freq = (p.freq + 4) & 0xFF
            ctx.total = (ctx.total + 4) & 0xFFFF
            if p.freq > 124:
                self.halve(ctx)
            return
        self.last_hit = 0
        acc = p.freq
        for i in range(1, ctx.count):
            q = arr[i]
            if (acc + q.freq > target) if self.decoding else (q.sym == c):
                self._interval(acc, acc + q.freq)
                self.last = q
                q.freq = (q.freq + 4) & 0xFF
                ctx.total = (ctx.total + 4) & 0xFFFF
                if q.freq > arr[i - 1].freq:
                    arr[i - 1], arr[i] = q, arr[i - 1]
                    if q.freq > 124:
                        self.halve(ctx)
                return
            acc += q.freq
        self._interval(acc, total)
        stamp, mask = self.stamp, self.mask
        for q in arr:
            mask[q.sym] = stamp
        self.masked = ctx.count
        self.last = None

    def code_masked(self, ctx, c):
        n = ctx.count
        m = self.masked
        diff = n - m
        if n == 256:
            entry = self.root_escape
            esc_freq = 1
        else:
            col = ((1 if diff < ctx.shorter.count - n else 0)
                   + (2 if ctx.total < 11 * n else 0)
                   + (4 if m > diff else 0))
            entry = self.escape[DIFF_CLASS[diff - 1]][col]
            r = entry[0] >> entry[1]
            entry[0] = (entry[0] - r) & 0xFFFF
            esc_freq = (r & 1023) or 1
        stamp, mask = self.stamp, self.mask
        cands = [q for q in ctx.arr if mask[q.sym] != stamp]
        total = 0
        for q in cands:
            total += q.freq
        interval_total = esc_freq + total
        target = self._divide(interval_total)
        found = None
        acc = 0
        if self.decoding:
            if target < total:
                for q in cands:
                    if acc + q.freq > target:
                        found = q
                        break
                    acc += q.freq
        else:
            for q in cands:
                if q.sym == c:
                    found = q
                    break
                acc += q.freq
        if found is not None:
            q = found
            self._interval(acc, acc + q.freq)
            if entry[1] < 7:
                entry[2] -= 1
                if entry[2] == 0:
                    entry[0] = (entry[0] * 2) & 0xFFFF
                    entry[2] = (3 << entry[1]) & 0xFF
                    entry[1] += 1
            self.last = q
            q.freq = (q.freq + 4) & 0xFF
            ctx.total = (ctx.total + 4) & 0xFFFF
            if q.freq > 124:
                self.halve(ctx)
            self.stamp = (self.stamp + 1) & 0xFF
            if self.stamp == 0:
                self.stamp_wraps += 1
        else:
            self._interval(total, interval_total)
            for q in cands:
                mask[q.sym] = stamp
            entry[0] = (entry[0] + interval_total) & 0xFFFF
            self.masked = n
            self.last = None

    def halve(self, ctx):
        arr = ctx.arr
        n = ctx.count
        i = next(k for k, s in enumerate(arr) if s is self.last)
        arr.insert(0, arr.pop(i))     # same as swapping it forward step by step
        first = arr[0]
        first.freq = (first.freq + 4) & 0xFF
        ctx.total = (ctx.total + 4) & 0xFFFF
        esc = (ctx.total - first.freq) & M32
        adder = 1 if self.gap != 0 else 0
        first.freq = (first.freq + adder) >> 1
        ctx.total = first.freq
        for j in range(1, n):
            p = arr[j]
            esc = (esc - p.freq) & M32
            p.freq = (p.freq + adder) >> 1
            ctx.total = (ctx.total + p.freq) & 0xFFFF
            if p.freq > arr[j - 1].freq:
                k = j
                while k > 0 and arr[k - 1].freq < p.freq:
                    arr[k] = arr[k - 1]
                    k -= 1
                arr[k] = p
        count = n
        if arr[n - 1].freq == 0:
            z = 0
            while arr[n - 1 - z].freq == 0:
                z += 1
            esc += z
            count = n - z
            ctx.count = count
            if count == 1:
                t = arr[0]
                while True:
                    t.freq -= t.freq >> 1
                    esc >>= 1
                    if esc <= 1:
                        break
                self.arena.return_block(ctx.arr_off, (n + 1) // 2)
                ctx.arr = None
                ctx.arr_off = None
                ctx.one = t
                self.last = t
                return
            del arr[count:]
        ctx.total = (ctx.total + esc - (esc >> 1)) & 0xFFFF
        if (n + 1) // 2 != (count + 1) // 2:
            ctx.arr_off = self.arena.shrink_block(ctx.arr_off, (n + 1) // 2, (count + 1) // 2)
        self.last = arr[0]

    # -- learning -----------------------------------------------------------

    @staticmethod
    def _state_of(ctx, sym):
        if ctx.count == 1:
            return ctx.one
        for s in ctx.arr:
            if s.sym == sym:
                return s
        raise PPMError('model inconsistency: symbol missing from shorter context')

    def learn(self):
        ls = self.last
        fs_sym, fs_freq, fs_nxt = ls.sym, ls.freq, ls.nxt
        ac = self.active
        p = None
        sc = ac.shorter
        if fs_freq < 31 and sc is not None:
            if sc.count >= 2:
                arr = sc.arr
                i = next(k for k, s in enumerate(arr) if s.sym == fs_sym)
                p = arr[i]
                if i > 0 and p.freq >= arr[i - 1].freq:
                    arr[i - 1], arr[i] = p, arr[i - 1]
                if p.freq < 108:
                    p.freq += 2
                    sc.total = (sc.total + 2) & 0xFFFF
            else:
                p = sc.one
                if p.freq < 32:
                    p.freq += 1
        if self.gap == 0:
            self.build_next(SKIP_TWO, None)
            self.active = self.top = fs_nxt
            return
        self.gap -= 1
        if self.gap == 0:
            succ = fs_nxt
            direct = True
        else:
            succ = self._context()
            succ.count = 0
            direct = False
        if self.pending.count == 0:
            self.pending.one.sym = fs_sym
            self.pending.one.nxt = succ
        ns = ac.count
        pc = self.top
        if pc is not ac:
            if ns < 2:
                raise PPMError('model inconsistency: learning below a binary context')
            s0 = (ac.total - ns - (fs_freq - 1)) & M32
        while pc is not ac:
            k = pc.count
            if k >= 2:
                if k % 2 == 0:
                    off = self.arena.grow_block(pc.arr_off, k // 2)
                    if off is None:
                        raise _Restart()
                    pc.arr_off = off
                pc.total = (pc.total
                            + 2 * (1 if (pc.total <= 8 * k and 4 * k <= ns) else 0)
                            + (1 if 2 * k < ns else 0)) & 0xFFFF
            else:
                off = self.arena.take_units(1)
                if off is None:
                    raise _Restart()
                st = pc.one
                pc.arr = [st]
                pc.arr_off = off
                st.freq = 2 * st.freq if st.freq < 30 else 120
                pc.total = (st.freq + self.new_escape + (1 if ns > 3 else 0)) & 0xFFFF
            cf = (2 * fs_freq * (pc.total + 6)) & M32
            sf = (s0 + pc.total) & M32
            if cf < (6 * sf) & M32:
                cf = 1 + (1 if cf > sf else 0) + (1 if cf >= (4 * sf) & M32 else 0)
                pc.total = (pc.total + 3) & 0xFFFF
            else:
                cf = (4 + (1 if cf >= (9 * sf) & M32 else 0) + (1 if cf >= (12 * sf) & M32 else 0)
                      + (1 if cf >= (15 * sf) & M32 else 0))
                pc.total = (pc.total + cf) & 0xFFFF
            pc.arr.append(State(fs_sym, cf, succ))
            pc.count = k + 1
            pc = pc.shorter
        if fs_nxt is not None:
            if fs_nxt.count == 0:
                self.build_next(SKIP_ONE if direct else SKIP_NONE, p)
            self.active = self.last.nxt
        else:
            self.last.nxt = succ
            self.gap += 1
        self.top = self.active
        self.pending = succ

    def build_next(self, skip, p1):
        ls = self.last
        up = ls.nxt
        pc = self.active
        chain = []
        walk = True
        if skip == SKIP_NONE:
            chain.append(ls)
            if pc.shorter is None:
                walk = False
        elif skip == SKIP_TWO:
            pc = pc.shorter
        if walk:
            p = None
            if p1 is not None:
                p = p1
                pc = pc.shorter
            while True:
                if p is None:
                    pc = pc.shorter
                    p = self._state_of(pc, ls.sym)
                if p.nxt is not up:
                    pc = p.nxt
                    break
                chain.append(p)
                p = None
                if pc.shorter is None:
                    break
        u_sym, u_nxt = up.one.sym, up.one.nxt
        if pc.count >= 2:
            q = self._state_of(pc, u_sym)
            cf = (q.freq - 1) & M32
            s0 = (pc.total - pc.count - cf) & M32
            if (2 * cf) & M32 <= s0:
                extra = 1 if (5 * cf) & M32 > s0 else 0
            else:
                div = (2 * s0) & M32
                if div == 0:
                    raise PPMError('division by zero while building contexts')
                extra = ((2 * cf + 3 * s0 - 1) & M32) // div
            u_freq = (1 + extra) & 0xFF
        else:
            u_freq = pc.one.freq
        up.one.freq = u_freq
        for st in reversed(chain):
            c = self._context()
            st.nxt = c
            c.count = 1
            c.shorter = pc
            c.one = State(u_sym, u_freq, u_nxt)
            pc = c
        if self.gap == 0:
            up.count = 1
            up.shorter = pc

    # -- one symbol -----------------------------------------------------------

    def code_symbol(self, c):
        """Codes c (encoder) or finds it (decoder, c is None); None at the end marker."""
        ac = self.active
        if ac.count != 1:
            self.code_first(ac, c)
        else:
            self.code_binary(ac, c)
        while self.last is None:
            self.normalise()
            while True:
                self.gap += 1
                ac = ac.shorter
                if ac is None:
                    self.active = None
                    return None
                if ac.count != self.masked:
                    break
            self.active = ac
            self.code_masked(ac, c)
        sym = self.last.sym
        nxt = self.last.nxt
        if self.gap == 0 and nxt.count != 0:
            self.active = self.top = nxt
        else:
            try:
                self.learn()
            except _Restart:
                self.restarts += 1
                self.reset_model()
                self.stamp = 0
            if self.stamp == 0:
                self.stamp = 1
                self.mask = [0] * 256
        self.normalise()
        return sym


# ---------------------------------------------------------------------------
# Block functions
# ---------------------------------------------------------------------------

def header_word(order, size_mb):
    return 0x6000 + (size_mb - 1) * 16 + (order - 1)


def check_params(order, size_mb):
    if not 2 <= order <= 16:
        raise PPMError('model order must be 2 to 16')
    if not 1 <= size_mb <= 256:
        raise PPMError('model memory must be 1 to 256 MiB')


def pack(data, order, size_mb, stats=None):
    """PackPPM: the packed block (header word and coded bytes)."""
    check_params(order, size_mb)
    m = Model(order, size_mb, decoding=False)
    h = header_word(order, size_mb)
    m.reset_model()
    for c in data:
        m.code_symbol(c)
    if m.code_symbol(END_MARKER) is not None:
        raise PPMError('end marker was found in the model')
    m.flush()
    if stats is not None:
        stats['restarts'] = m.restarts
        stats['stamp_wraps'] = m.stamp_wraps
    return h.to_bytes(4, 'little') + bytes(m.out)


def parse_header(block):
    """(order, MiB) from a block's header word; PPMError when it is refused."""
    if len(block) < 4:
        raise PPMError('block shorter than its header word')
    h = int.from_bytes(block[:4], 'little')
    signed = h - (1 << 32) if h & 0x80000000 else h
    if (signed >> 12) + 65 != 71:
        raise PPMError('bad header word 0x%08X' % h)
    order = (h & 15) + 1
    size_mb = ((h >> 4) & 255) + 1
    if order < 2:
        raise PPMError('model order below 2 in header word')
    return order, size_mb


def unpack(block, expected_size=None, stats=None):
    """UnpackPPM: the unpacked bytes; PPMError for a refused header or an
    output longer than expected_size."""
    order, size_mb = parse_header(block)
    m = Model(order, size_mb, decoding=True, data=block[4:])
    m.start_decoder()
    m.reset_model()
    out = bytearray()
    while True:
        sym = m.code_symbol(None)
        if sym is None:
            break
        if expected_size is not None and len(out) >= expected_size:
            raise PPMError('decoded data exceeds the expected size')
        out.append(sym)
    if stats is not None:
        stats['restarts'] = m.restarts
    return bytes(out)


# ---------------------------------------------------------------------------
# Self test
# ---------------------------------------------------------------------------

def _expect(cond, what):
    if not cond:
        raise AssertionError(what)
    print('ok   ' + what)


def _selftest_arena():
    a = Arena(1)
    _expect(a.high == 1048572 and a.low == 196608, '1 MiB arena: HighMark 1048572, LowMark 196608')
    _expect(a.take_context_unit() == 1048560, 'first context unit at 1048560')
    _expect(CLASS_SIZES[CLASS_OF[5]] == 6 and CLASS_SIZES[CLASS_OF[29]] == 32,
            'requests of 5 and 29 units use the classes of 6 and 32 units')
    _expect(len(CLASS_SIZES) == 38 and CLASS_SIZES[-1] == 128, '38 size classes up to 128 units')
    off = a.take_units(5)
    _expect(off == 196608 and a.low == 196608 + 6 * 12, 'a 5-unit request advances LowMark by 6 units')

    # Exhaust LowMark/HighMark, then the reserve is released.
    a = Arena(1)
    a.low = a.high
    _expect(a.take_units(128) is None and not a.reserve_held
            and len(a.lists[LAST_CLASS]) == 128, 'a 128-unit request at exhaustion releases the reserve yet answers none')
    _expect(a.lists[LAST_CLASS][-1] == 127 * 1536 and a.lists[LAST_CLASS][0] == 0,
            'reserve blocks are listed in address order, highest taken first')
    a = Arena(1)
    a.low = a.high
    _expect(a.take_units(124) == 127 * 1536 and a.lists[CLASS_OF[4]] == [127 * 1536 + 124 * 12],
            'a 124-unit request is met by splitting a reserve block')
    a = Arena(1)
    a.low = a.high
    got = a.take_units(6)
    rest = 127 * 1536 + 6 * 12
    _expect(got == 127 * 1536 and a.lists[CLASS_OF[120]] == [rest]
            and a.lists[CLASS_OF[2]] == [rest + 120 * 12],
            'splitting 128 units for 6 leaves 120 and 2 units on their lists')
    # The next 6-unit request splits the smallest larger free block: the 120.
    _expect(a.take_units(6) == rest and a.lists[CLASS_OF[112]] == [rest + 6 * 12]
            and a.lists[CLASS_OF[2]] == [rest + 120 * 12, rest + 118 * 12],
            'a later split uses the first non-empty larger list')
    _expect(a.take_units(2) == rest + 118 * 12, 'free lists are last-in-first-out')

    # Grow and shrink.
    a = Arena(1)
    b = a.take_units(2)
    _expect(a.grow_block(b, 2) == b + 24, 'growing 2 to 3 units moves the block')
    _expect(a.lists[CLASS_OF[2]] == [b], 'the old block goes to its free list')
    c = a.take_units(8)
    _expect(a.shrink_block(c, 8, 2) == b, 'shrinking reuses a free block of the smaller class')
    d = a.take_units(10)
    _expect(a.shrink_block(d, 10, 3) == d and a.lists[CLASS_OF[6]] == [d + 36]
            and a.lists[CLASS_OF[1]] == [d + 108],
            'shrinking 10 to 3 units in place hands out 6 and then 1 unit of the tail')


def _selftest_header():
    _expect(header_word(5, 25) == 0x6184 and header_word(13, 100) == 0x663C
            and header_word(2, 10) == 0x6091, 'header words 0x6184, 0x663C, 0x6091')
    block = pack(b'A', 5, 25)
    _expect(block[:4] == bytes([0x84, 0x61, 0x00, 0x00]), 'one byte 0x41, type 3: block starts 84 61 00 00')
    _expect(unpack(block) == b'A', 'one-byte block decodes back and stops at the end marker')
    _expect(unpack(block + b'\0\0\0\0') == b'A', 'bytes after the end marker are ignored')
    for bad, what in ((b'\x84\x61\x01\x00', 'non-zero third byte'),
                      (b'\x84\x61\x00\x01', 'non-zero fourth byte'),
                      (b'\x84\x71\x00\x00', 'bits 12 to 15 = 7'),
                      (b'\x84\x51\x00\x00', 'bits 12 to 15 = 5'),
                      (b'\x80\x61\x00\x00', 'order 1'),
                      (b'\x84\x61', 'short header')):
        try:
            unpack(bad + block[4:])
            ok = False
        except PPMError:
            ok = True
        _expect(ok, 'header refused: ' + what)
    try:
        unpack(pack(b'ABCDEF', 5, 25), expected_size=5)
        ok = False
    except PPMError:
        ok = True
    _expect(ok, 'output beyond the expected size fails')


def _roundtrip(data, order, size_mb, what):
    stats = {}
    block = pack(data, order, size_mb, stats)
    back = unpack(block, expected_size=len(data))
    _expect(back == data, '%s: %d -> %d bytes, %d restarts' % (what, len(data), len(block), stats['restarts']))
    return stats


def _selftest_roundtrips():
    rnd = random.Random(20240611)
    text = b''.join(b'%d little words, the %s fox %d\n' % (i, rnd.choice([b'quick', b'brown', b'lazy']), i * i)
                    for i in range(1500))
    _roundtrip(b'', 5, 25, 'empty input')
    for order, mb in CONTAINER_TYPES.values():
        _roundtrip(text, order, mb, 'text, order %d, %d MiB' % (order, mb))
    _roundtrip(bytes(range(256)) * 8, 5, 25, 'all byte values')
    _roundtrip(b'\0' * 20000, 5, 25, 'zero bytes')
    noise = bytes(rnd.getrandbits(8) for _ in range(60000))
    st = _roundtrip(noise, 5, 1, 'noise in a 1 MiB arena')
    _expect(st['restarts'] > 0, 'the model restarted when the arena ran out')
    _roundtrip(noise[:20000] + text, 16, 1, 'order 16 in a 1 MiB arena')
    # Many masked-context hits: mask stamps wrap repeatedly.
    mixed = bytes(rnd.choice(b'abcdefghijklmnopqrstuvwxyz') for _ in range(20000))
    st = _roundtrip(mixed, 2, 10, 'random letters, order 2')
    _expect(st['stamp_wraps'] > 0, 'the mask stamp wrapped (%d times) and decoding stayed in step' % st['stamp_wraps'])
    _roundtrip(b'x' * 1048576, 5, 25, '1 MiB of identical bytes')


def selftest():
    _selftest_arena()
    _selftest_header()
    _selftest_roundtrips()
    print('all tests passed')


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------

def main(argv=None):
    parser = argparse.ArgumentParser(
        description='Reference PPM block coder of the mvc container.',
        epilog='Container types: 3 = order 5, 25 MiB; 4 = order 13, 100 MiB; 6 = order 2, 10 MiB. '
               'Without --container-buffer the coded output is never limited. '
               'Exit status 1 when the coder answers 0 (message on stderr).')
    sub = parser.add_subparsers(dest='command', required=True)
    enc = sub.add_parser('encode', help='pack stdin into one PPM block on stdout')
    enc.add_argument('--order', type=int, default=None, help='model order, 2 to 16 (default 5)')
    enc.add_argument('--memory', type=int, default=None, help='model memory in MiB, 1 to 256 (default 25)')
    enc.add_argument('--type', type=int, choices=sorted(CONTAINER_TYPES), default=None,
                     help='take order and memory of a container compression type')
    enc.add_argument('--container-buffer', action='store_true',
                     help='fail when the block would not fit the container\'s output buffer '
                          'of n + n/20 + 50 bytes')
    enc.add_argument('--verbose', action='store_true', help='print the number of model restarts to stderr')
    dec = sub.add_parser('decode', help='unpack one PPM block from stdin to stdout')
    dec.add_argument('--size', type=int, default=None,
                     help='expected unpacked size; more output makes decoding fail')
    dec.add_argument('--verbose', action='store_true', help='print the number of model restarts to stderr')
    sub.add_parser('selftest', help='run the built-in checks')
    args = parser.parse_args(argv)

    if args.command == 'selftest':
        selftest()
        return 0
    data = sys.stdin.buffer.read()
    stats = {}
    try:
        if args.command == 'encode':
            order, size_mb = CONTAINER_TYPES[args.type] if args.type is not None else (5, 25)
            if args.order is not None:
                order = args.order
            if args.memory is not None:
                size_mb = args.memory
            result = pack(data, order, size_mb, stats)
            limit = len(data) + len(data) // 20 + 50
            if args.container_buffer and len(result) > limit:
                raise PPMError('%d packed bytes exceed the %d-byte buffer' % (len(result), limit))
        else:
            result = unpack(data, args.size, stats)
    except PPMError as e:
        print('ppm_reference: %s failed: %s' % (args.command, e), file=sys.stderr)
        return 1
    if args.verbose:
        print('restarts: %d' % stats['restarts'], file=sys.stderr)
    sys.stdout.buffer.write(result)
    return 0


if __name__ == '__main__':
    sys.exit(main())
