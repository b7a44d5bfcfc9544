"""The map's placed lights (part "Light", chunk "LITE" version 2), written
from the documented format; nothing here is shared with the client."""
from le import single, u8, u16, u32, i32


def lights_chunk(lights, count=None):
    """lights: (x, y, z, near, far, (b, g, r), intensity code); count, when
    given, is written in place of the true one."""
    out = bytearray(b"LITE" + u8(2) + u16(len(lights) if count is None else count))
    for x, y, z, near, far, color, code in lights:
        out += i32(x) + i32(y) + i32(z) + u32(near) + u32(far) + bytes(color) + u8(code)
    return bytes(out)


def light_values(light):
    """What the client makes of a record: position, colour word, intensity, range."""
    x, y, z, near, far, color, code = light
    return (float(x), float(y), float(z), color[0] | color[1] << 8 | color[2] << 16,
            single(single(code * 0.234375) - 30), single(float(near)), single(float(far)))
