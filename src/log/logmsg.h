// The practice log writer's texts.
#pragma once

// The practice log's failures, in ASCII so that they read the same in
// any charset; the path and the reason follow.
inline constexpr char msglogopen[] = "varku: cannot open the practice log ";
inline constexpr char msglogwrite[] = "varku: cannot write the practice log ";
