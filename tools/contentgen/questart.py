"""The completion celebration's models under the archive file ids the
completion window loads: a banner on a pole (a gilt frame round a cloth of
its own colour per file, standing about the origin, where the window's camera
looks from the front), with every sequence the window may ask of that file,
each SEQUENCE_SECONDS long.
"""
import stage

SEQUENCE_SECONDS = 4
TICKS = 100000 * SEQUENCE_SECONDS
GILT, POLE = 0xE0B040, 0x6A4A2A

# file id: (cloth colour, sequence ids)
BANNERS = {
    0x1049D25: (0x2A5AB0, [0x35E6AE29]),
    0x1049D32: (0xB02A2A, [0x35E6AE29]),
    0x1047DB3: (0x2A8A4A, [0xD08981E2, 0xEED59343, 0x36375250, 0x3000A470, 0xEFFC3528]),
    0x102AF55: (0x8A2A8A, [0x31E4DA33, 0x36375250, 0x3000A470]),
    0x1038474: (0x8A6A2A, [0x31E4DA33, 0x36375250, 0x3000A470]),
    0x10024DA: (0x2A8A8A, [0xCB8A2E7F, 0xEED59343, 0xB23844D1, 0xEFFC3528]),
}


def banner(cloth, sequences):
    # z grows downward; the camera stands at +y and looks back at the origin.
    boxes = [(-2, -4, -45, 2, -1.5, 45, POLE),
             (-26, -1.5, -42, 26, 1.5, -35, GILT),
             (-24.5, -1, -35, 24.5, 1, 21, cloth),
             (-24.5, -1.5, 21, 24.5, 1.5, 24.5, GILT),
             (-7, 1, -14, 7, 2, 0, GILT)]
    return stage._model(boxes, height=45,
                        sequences=[{"id": s, "start": 0, "end": TICKS} for s in sorted(sequences)])


def archive_files():
    """{file id: {stream: bytes}}."""
    return {file_id: {2: banner(cloth, seqs)} for file_id, (cloth, seqs) in BANNERS.items()}
