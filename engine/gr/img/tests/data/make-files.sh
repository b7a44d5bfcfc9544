#!/bin/sh
# Makes the image file fixtures (file-*) with ImageMagick 6.9.11 (Q16) and
# ImageMagick's own decoding of each as raw 8-bit R, G, B, A (<file>.rgba,
# every frame one after the other). Run in this folder. The pictures are
# crops of ImageMagick's built-in `rose:`; alpha, where there is any, is a
# ramp across the columns.
set -e
crop() { echo "rose: -crop $1 +repage"; }
ramp="-alpha set -channel A -fx i/w +channel"

# BMP: 24-bit (rows padded), 32-bit plain, 32-bit bit fields with alpha
# (version 5 header), 8-bit paletted, 8-bit run-length.
convert $(crop 19x12+20+10) -type TrueColor BMP3:file-bmp24.bmp
convert $(crop 19x12+20+10) $ramp -define bmp3:alpha=true BMP3:file-bmp32.bmp
convert $(crop 19x12+20+10) $ramp BMP:file-bmp32v5.bmp
convert $(crop 19x12+20+10) -type Palette -compress None BMP3:file-bmp8.bmp
convert $(crop 19x12+20+10) -type Palette -compress RLE BMP3:file-bmp8rle.bmp

# TGA: plain and run-length, bottom-up and top-down, colour-mapped, grey.
convert $(crop 19x12+20+10) -compress None file-tga24.tga
convert $(crop 19x12+20+10) -orient TopLeft -compress None file-tga24top.tga
convert $(crop 19x12+20+10) $ramp -compress RLE file-tga32rle.tga
convert $(crop 19x12+20+10) $ramp -orient TopLeft -compress RLE file-tga32rletop.tga
convert $(crop 19x12+20+10) -type Palette -compress None file-tga8.tga
convert $(crop 19x12+20+10) -colorspace Gray -compress None file-tgagrey.tga

# PCX: 256 colours, three planes. DCX: a five-page mip chain.
convert $(crop 20x12+20+10) -type Palette file-pcx8.pcx
convert $(crop 20x12+20+10) -type TrueColor file-pcx24.pcx
convert $(crop 16x8+20+10) -type TrueColor \( +clone -resize 8x4! \) \( +clone -resize 4x2! \) \
    \( +clone -resize 2x1! \) \( +clone -resize 1x1! \) -type TrueColor file-dcx.dcx

# PSD: RGB, RGB with alpha, grey (raw merged image), RGB run-length.
convert $(crop 20x12+20+10) -type TrueColor file-psdrgb.psd
convert $(crop 20x12+20+10) $ramp file-psdrgba.psd
convert $(crop 20x12+20+10) -colorspace Gray file-psdgrey.psd
convert $(crop 20x12+20+10) -type TrueColor -compress RLE file-psdrle.psd

# DDS: DXT1 and DXT5 with five levels, uncompressed ARGB and RGB. ImageMagick writes
# neither DXT3 nor cube maps: the cube map is six DXT1 files of its own with
# four levels each, their data behind the first one's header with the
# cube-map bits set (caps 0x8 added, caps2 0xFE00).
convert $(crop 16x16+20+10) -define dds:compression=dxt1 -define dds:mipmaps=4 file-dxt1mip.dds
convert $(crop 16x16+20+10) $ramp -define dds:compression=dxt5 -define dds:mipmaps=4 file-dxt5mip.dds
convert $(crop 16x16+20+10) $ramp -define dds:compression=none -define dds:mipmaps=0 file-argb.dds
# Without alpha it writes 24-bit RGB: one level, and four levels.
convert $(crop 19x12+20+10) -define dds:compression=none -define dds:mipmaps=0 file-rgb24.dds
convert $(crop 16x8+20+10) -define dds:compression=none -define dds:mipmaps=3 file-rgb24mip.dds
for i in 0 1 2 3 4 5; do
  convert $(crop 8x8+$((i * 8 + 5))+$((i * 4 + 3))) -define dds:compression=dxt1 -define dds:mipmaps=3 face$i.dds
done
python3 - <<'PY'
import struct
faces = [open('face%d.dds' % i, 'rb').read() for i in range(6)]
h = bytearray(faces[0][:128])
struct.pack_into('<I', h, 108, struct.unpack_from('<I', h, 108)[0] | 0x8)
struct.pack_into('<I', h, 112, 0xFE00)
open('file-cube.dds', 'wb').write(bytes(h) + b''.join(f[128:] for f in faces))
PY
rm face?.dds

# ImageMagick keeps a TGA's rows in stored order and only notes the origin
# as the orientation: -auto-orient applies it. Of a PSD it decodes frame 0,
# the merged image, except where it misreads its own merged image with alpha
# (some pixels come out wrong): there frame 1, the one layer, holds the picture.
for f in file-*.bmp file-*.pcx file-*.dcx file-*.dds; do convert "$f" -depth 8 "rgba:$f.rgba"; done
for f in file-*.tga; do convert "$f" -auto-orient -depth 8 "rgba:$f.rgba"; done
for f in file-psdrgb.psd file-psdgrey.psd file-psdrle.psd; do convert "$f[0]" -depth 8 "rgba:$f.rgba"; done
convert "file-psdrgba.psd[1]" -depth 8 "rgba:file-psdrgba.psd.rgba"
