// Marks a text that the window shows, for the catalogue's scanner: lupdate
// reads OSTRELO_TRANSLATABLE as Qt's QT_TRANSLATE_NOOP. The layers below the
// window have no Qt, so the text stays Spanish there and the window
// translates it when it shows it, under the context named.
#pragma once

#define OSTRELO_TRANSLATABLE(context, text) text
