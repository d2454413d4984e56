// The functions the shared library exports to its host, with C linkage and
// exactly these names; installed as kvpublic/exports.h, for C and C++.
// KV_STDCALL is the calling convention of the exports (stdcall on 32-bit
// Windows, the platform's default elsewhere); KV_EXPORT makes a function
// visible outside the shared library.
#pragma once

#if defined(_WIN32)
#if defined(KV_BUILDING_LIBRARY)
#define KV_EXPORT __declspec(dllexport)
#else
#define KV_EXPORT
#endif
#else
#define KV_EXPORT __attribute__((visibility("default")))
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define KV_STDCALL __stdcall
#else
#define KV_STDCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Asks for a ".dbf" target and writes every row of a data-bound banded table
// view's dataset into a new dBASE table.  AViewVariable is the address of a
// variable holding the view (a kv::TcxGridDBBandedTableView*); the variable is
// read, never written.  Returns quietly when the view has no data source, no
// dataset or a closed dataset, when the prompt is cancelled, and when the user
// declines to replace an existing file.  Errors of the export are not caught.
KV_EXPORT void KV_STDCALL ConvertToDBF(void* AViewVariable);

// Asks for an ".xls" target (filter "文本文件(*.xls)|*.xls") and writes the
// view of the grid's active level as an Excel workbook with native values,
// every record and every group expanded.  AGrid is the host's grid (a
// kv::TcxGrid*); nothing about it is tested before the prompt, and a missing
// grid writes nothing.  Returns quietly when the prompt is cancelled or the
// user declines to replace an existing file (on Yes the workbook writer
// replaces it).  The workbook is not opened afterwards.  Errors of the
// export are not caught.
KV_EXPORT void KV_STDCALL ConvertToExcel(void* AGrid);

// Styles a form: visits the components AComponent (a kv::TComponent*, in
// practice a form) owns directly, their number read once before the walk,
// and by exact class (descendants do not match) gives every kv::TcxGrid its
// export context menu, every kv::TcxGridDBBandedTableView its style bitmaps
// ("header.bmp", "content.bmp") and every kv::TKvPanel the picture
// "panel.bmp".  The files are looked up by bare name in the current
// directory (which a confirmed export prompt moves to the chosen file's
// folder); missing files are skipped.  A file that is not a bitmap raises
// the graphics error, which ends the walk: later components stay unvisited.
// Nothing is repainted; panels show their picture at their next paint.  A
// null component does nothing.
KV_EXPORT void KV_STDCALL SetFormStyle(void* AComponent);

#ifdef __cplusplus
}  // extern "C"
#endif
