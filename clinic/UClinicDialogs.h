#pragma once
// Installs the clinical dialogs (choosers, picture viewer, preset editor) as the data module's
// launchers, so any window runs them through TMyDataModule with one call.
//
// How a chooser is built (the choosers of this folder are whole examples):
// - Its statement comes from a plain query-builder class beside it that returns a
//   TXuanZeChaXun (UXuanZeChaXun.h): fixed SQL pieces, every value as a bound parameter. Typed
//   text is cleaned with TzqkFunPack::CleanSearchText; "contains" conditions are written with
//   TzqkFunPack::LikeCondition("A.MC", "T") and the value LikeContainsPattern(t) (upper-cased
//   text for UPPER(JSM)), so %, _ and quotes match as typed. Tests drive the builder against
//   a fresh database, without a screen.
// - The dialog derives from TXuanZeDlg (UXuanZeDlg.h): in its constructor SetTitle(TitleFrom(ps,
//   "选择…")), SetListCaption, SetColumns({field, caption} in display order; other fields
//   hidden), optionally AddSearchBox(withScanMode, trigger) and connect its Search(text) signal
//   to a re-query, then ShowQuery(builder's statement). It implements WriteChoice(rows, row) to
//   fill the caller's TzqkParam. The base does Enter / double click / "确定" (nothing on an
//   empty list), Esc / "退出" (modal result 2), Down from the search box to the grid, and keeps
//   a scan's Enter in the search box from choosing (TSouSuoKuang::EnterChooses).
// - InstallClinicDialogs adds one line setting the launcher of its row, creating the dialog
//   through execModalDialog.
void InstallClinicDialogs();
