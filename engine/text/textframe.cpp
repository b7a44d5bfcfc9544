// The text system as the frame system's decoder.
#include "engine/text/textframe.h"

#include "engine/frame/frmtext.h"
#include "engine/text/text.h"

void TextConnectFrames() {
    static const FrameTextDecoder s_decoder = {TextDecode, TextDecodeCancel};
    FrameTextSetDecoder(&s_decoder);
}
