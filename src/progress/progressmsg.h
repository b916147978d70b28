// The texts of the learner's progress: the course not found or read, the
// state folder refused.
#pragma once

inline constexpr char msgnotable[] = "cannot find the stroke table zekin.tbl in ";
inline constexpr char msgopencourse[] = "cannot open the course ";
inline constexpr char msgreadcourse[] = "cannot read the course ";

inline constexpr char msgrefused[] = "refusing the state folder ";
inline constexpr char msgnotyours[] = ": it belongs to another user (uid %lu)";
inline constexpr char msglinknotyours[] = ": it is a symbolic link that another user (uid %lu) made";
inline constexpr char msgopentoothers[] = ": others can write in it (mode %04lo); chmod go-w it if it is yours";
inline constexpr char msgnotfolder[] = ": it is not a folder";
