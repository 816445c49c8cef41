/*
 * Builds the printout heading from State, leaving out lines whose deciding text is still "NONE".
 */
#include "core/printed_header.h"

#include "core/design_state.h"
#include "platform/number_form.h"
#include "platform/services.h"

std::vector<std::string> PrintedHeaderLines() {
    std::vector<std::string> lines;
    if (State.Design.LastSaved != "NONE") {
        lines.push_back("FILE: " + State.FileName + "       LAST SAVED: " + State.Design.LastSaved);
    }
    // Title alone decides: a Source without a Title is not printed, while a Title without a Source
    // prints "SOURCE: NONE".
    if (State.Design.Title != "NONE") {
        lines.push_back("TITLE: " + State.Design.Title + "     SOURCE: " + State.Design.Source);
    }
    if (State.Design.Comments != "NONE") lines.push_back("COMMENTS: " + State.Design.Comments);
    // Added unconditionally, like the next line, so the result holds two to five lines.
    lines.push_back("");
    lines.push_back(FormatPicture("PRINTED &  &", {DateText(), TimeText()}));
    return lines;
}
