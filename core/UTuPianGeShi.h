#pragma once
// The kind of a picture judged by its first bytes, never by the file name: a BMP renamed to
// ".jpg" is still a BMP.

#include <QByteArray>

enum class TTuPianGeShi { WeiZhi, JPG, PNG };

// JPG starts FF D8 FF, PNG with its eight-byte signature; anything else is unknown.
TTuPianGeShi TuPianGeShi_AnNeiRong(const QByteArray &bytes);
// The Qt image format name of a kind ("JPG", "PNG"), empty for unknown.
const char *TuPianGeShi_MingCheng(TTuPianGeShi geshi);
