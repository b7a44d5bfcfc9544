// Small services the agent views share: a model's action points (attach
// points) by key, two geometric tests and the agent views' log lines.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/rtl/exe/file.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"
#include "qm/const/constcolor.h"

// The first action point with the key: true and its position, or false and
// (0, 0, 0) when the model has none.
bool AvGetActionPoint(HModel model, uint32_t key, Coord3f* point);
// The first n action points with the key: false (points untouched) when the
// model has fewer.
bool AvGetActionPoints(HModel model, uint32_t key, unsigned n, Coord3f points[]);
// The action points' scratch array goes (the agent views' shutdown).
void AvActionPointsFree();

// Whether a model file can be made at once (ModelPreload): a file of the
// archive that is not in yet is asked for and answers false until it is.
bool AvModelPreload(const wchar_t fileName[]);

// The curve from P1 (t = 0) to P2 (t = 1) that P0 leads into:
// w0 P0 + w1 P1 + w2 P2 with h = 0.75 t^2 - 0.25 t^3, w0 = h - t / 2,
// w1 = 1 - 2 h, w2 = h + t / 2.
Coord3f MathSplineEval3(float t, Coord3f p0, Coord3f p1, Coord3f p2);

// A random number in [0, 1) from the context's generator.
float AvRandomUnit();

// One step into -pi..pi: above pi less 2 pi, below -pi plus 2 pi.
void AngleWrap(float* angle);

// Whether the ray meets the upright cylinder about centre (x, y) of the
// radius between z top and z bottom (top < bottom, as z grows downward)
// nearer than *distance, which then becomes the nearer crossing of the
// cylinder's side. A ray that crosses the circle only beyond *distance
// misses, also when it starts inside. A ray straight up or down inside the
// circle crosses the ends instead.
bool IntersectCylinder(const float centre[2], float radius, float top, float bottom, Coord3f origin,
                       Coord3f direction, float* distance);

// A notification of up to four words (avmsg.h), as a record of them.
void AvBroadcastWords(unsigned msg, std::initializer_list<uint32_t> words);

// The pseudo path of a file id that content or the servers give; false and
// an empty path, where the model system's stand-in shows, for one no pseudo
// path can name.
bool AvContentPath(unsigned fileId, wchar_t path[FILE_PSEUDO_PATH_CHARS]);
// The file of an effect record (ConstEffectGet), the alternate art's where
// the mission's region shows it; 0 for none and for an effect past the
// table.
unsigned AvEffectFile(unsigned effect);
// The texture of the model's slot, made again from its file first when
// asked, tinted with the colour's adjustment (none: left as it is); false
// when the model has no texture there.
bool AvTintSlot(HModel model, unsigned slot, const ConstColorTeam* color, bool refresh);

// A log line of at most 256 characters.
void AvLogPrintf(int severity, const char format[], ...) __attribute__((format(ms_printf, 2, 3)));
void AvLogPrintf(int severity, const wchar_t format[], ...);
// A log line about a character: its name (coded text) before the message,
// through text 1864; it may be written once the text's strings are loaded.
void AvLogAgent(int severity, const wchar_t codedName[], const wchar_t format[], ...);
