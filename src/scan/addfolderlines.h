#pragma once

namespace quillbrook::scan {

/// Line labels of PushButton4_Click that the error box reports; the folder collection runs under those from
/// Seed on.
namespace AddFolderLine {
inline constexpr int Prompt = 100;
inline constexpr int EmptyAnswerTest = 102;
inline constexpr int SaveExtension = 104;
inline constexpr int PickFolder = 106;
inline constexpr int EmptyFolderTest = 108;
inline constexpr int KeepFolder = 333;
inline constexpr int SaveFolder = 334;
inline constexpr int Hourglass = 110;
inline constexpr int Seed = 112;
inline constexpr int Walk = 114;
inline constexpr int FolderPath = 118;
inline constexpr int ListFiles = 120;
inline constexpr int TildeTest = 124;
inline constexpr int FormPath = 126;
inline constexpr int AddFile = 128;
inline constexpr int DefaultPointer = 132;
}  // namespace AddFolderLine

}  // namespace quillbrook::scan
