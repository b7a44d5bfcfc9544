"""Profile files: UTF-16 little-endian text behind the byte-order mark, '[section]'
lines followed by 'key=value' lines, CR LF line ends and an empty line after each
section. Values are written as they are: they must hold no comma, quote, line end
or a semicolon after a blank, which would change how they read back. A value given
as a tuple is a list of values, written joined by commas."""


def _check(text, what):
    bad = [c for c in ",\"\r\n" if c in text]
    if bad or " ;" in text or "\t;" in text or text.startswith(";"):
        raise ValueError(f"{what} {text!r} cannot be written plainly")


def profile_bytes(sections):
    """sections: [(name, [(key, value), ...]), ...] in the order to write."""
    lines = []
    for name, keys in sections:
        if "]" in name:
            raise ValueError(f"section {name!r}")
        lines.append(f"[{name}]\r\n")
        for key, value in keys:
            _check(key, "key")
            if "=" in key or not key.strip():
                raise ValueError(f"key {key!r}")
            parts = value if isinstance(value, tuple) else (value,)
            for part in parts:
                _check(part, "value")
            lines.append(f"{key}={','.join(parts)}\r\n")
        lines.append("\r\n")
    return "\ufeff".encode("utf-16-le") + "".join(lines).encode("utf-16-le")
