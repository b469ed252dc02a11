#pragma once
// Qt Multimedia chooses its back end once, at its first use, from QT_MEDIA_BACKEND. The
// program uses GStreamer only: the FFmpeg back end of Qt 6.4 ends the program on a machine
// without a sound device. Called at start-up before anything touches Qt Multimedia.
void SelectMediaBackend();
