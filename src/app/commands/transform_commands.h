// The commands of "&Trasformazioni": each asks what it needs, runs its kernel, and on success
// makes the result the current series; their rows end in the common refresh.
#pragma once

#include "transform/constant_operators.h"
#include "transform/element_functions.h"
#include "transform/hp_filter.h"
#include "transform/series_operations.h"

namespace quilmor {

// The dispatch has tested their guards. Each answers true when the result became the current
// series, for the common refresh to follow. A refusal shows its warning (caption " ") and leaves
// the series, its derived arrays, the view mode and the graph area as they were; so does a
// result that cannot be held in memory, after "Memoria insufficiente".
bool element_function_command(ElementFunction function);  // 1022-1027
bool constant_operator_command(ConstantOperator op);      // 1051-1055, asks for the number
bool series_operation_command(SeriesOperation operation); // 1056-1060: selected entry, first one
bool natural_numbers_command();                           // 1020, asks for the count
bool random_values_command();                             // 1021, asks for the radius
bool first_differences_command();                         // 1028, labelled "Differenza k°"
bool cumulate_command();                                  // 4777, labelled "Valori Cumulati"
bool sort_command();                                      // 4501
bool moving_average_command();                            // 8020, asks for the width
bool hp_filter_command(HpPart part);                      // 8021-8022, asks for lambda

// Where the labels of the differences and the cumulation go: x = 2, y = H - h - 1 for a graph
// area H pixels high and the line height h.
int transformation_label_y(int area_height, int line_height);

} // namespace quilmor
