// The command icon strips: each PNG holds one square image per id, side by
// side, in this order. Registered in this order (a later strip overrides an
// earlier one for the same id and size); the artwork program draws them.
// The numbers among the names are pictures with no command of their own:
// the large icons of commands whose control names another icon, the
// language popup's icons, and the pictures the strips keep for ids the
// program gives no command.
#pragma once
#include <vector>

#include "core/CommandIds.h"

// Ties command ids to pictures purely by position: an id's index in its entry is the index of its
// square in the strip, so the id lists and the artwork must change together. The table is built
// once, on the first call of the accessor, from literal lists and one list filled by loops, and
// callers share it read-only. Ids may appear in several entries, for example the languages at 16
// and at 32 pixels, and the order of the entries decides which picture wins for an equal id and
// size.
struct IconStrip {
    // Not a unique key: 2223 and 2237 each have two entries with different ids, so a search by
    // strip number alone would find just the first.
    int strip;
    // Edge length in pixels, 16 or 32 in this table. The square at index i starts at i * size, so
    // ID_EDIT_REDO, second in strip 2238, starts at x = 16.
    int size;
    // Positions differ between strips even for the same commands: ID_LANGUAGE_PORTUGUESE is at
    // index 7 in 2232 (x = 112) but at index 6 in 2251 (x = 192), which has no French. An id
    // inserted in the middle shifts the pictures of those after it.
    std::vector<int> ids;
};

// As an inline function with a static local it gives all callers the same vector, and the
// reference stays valid until the program ends.
inline const std::vector<IconStrip>& IconStrips() {
    // The lambda is called on the spot, which lets loops fill part of the table while the result
    // stays const. Initialisation of a static local is thread-safe.
    static const std::vector<IconStrip> strips = [] {
        // These five take indexes 0 to 4; the loops append after them.
        std::vector<int> s2228 = {ID_EDIT_SELECT_ALL, ID_EDIT_DELETE, ID_OBJECT_PROPERTIES, 1327, 1328};
        // Takes each number from the first to the last id, both included, so the strip depends on
        // the numeric order in CommandIds.h. A number added inside the range claims a square and
        // moves the later ones.
        for (int id = ID_CONTRAST_UP_10; id <= ID_PICTURE_SCALE_DOWN_LARGE; ++id) s2228.push_back(id);
        // Continues directly after the previous range, so a change in that range's length moves
        // these squares as well.
        for (int id = ID_PICTURE_LEFT; id <= ID_PICTURE_DOWN_LARGE; ++id) s2228.push_back(id);
        return std::vector<IconStrip>{
            {2246,
             32,
             {ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_PROJECT_SAVE, ID_FILE_PRINT, ID_MARK_PRINTED, ID_MARK_NOT_PRINTED,
              ID_FILTER_ALL_RECORDS, ID_FILTER_PRINTED, ID_FILTER_NOT_PRINTED, ID_NEXT_PRINTED, ID_NEXT_NOT_PRINTED,
              ID_FIND_RECORD_TEXT, ID_GO_TO_RECORD, ID_ADD_RECORD, ID_EDIT_RECORD, ID_DELETE_RECORDS, 1169}},
            {2229, 16, {ID_TEXT_BOLD, ID_TEXT_ITALIC, ID_TEXT_UNDERLINE, ID_TEXT_COLOR}},
            {2236,
             16,
             {ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_CENTRE, ID_TEXT_ALIGN_RIGHT, ID_TEXT_JUSTIFY, ID_TEXT_ALIGN_TOP,
              ID_TEXT_ALIGN_MIDDLE, ID_TEXT_ALIGN_BOTTOM}},
            {2243,
             32,
             {ID_TOOL_RECTANGLE, ID_TOOL_ELLIPSE, ID_TOOL_ROUND_RECT, ID_TOOL_LINE, ID_TOOL_PICTURE, ID_TOOL_TEXT,
              ID_TOOL_BARCODE, ID_TOOL_2D_BARCODE}},
            {2242, 32, {ID_ARRANGE_POPUP}},
            {2224, 16, {ID_BRING_TO_FRONT, ID_BRING_FORWARD, ID_SEND_BACKWARD, ID_SEND_TO_BACK}},
            {2223, 16, {ID_ALIGN_MENU}},
            {2223,
             16,
             {ID_ALIGN_LEFT, 1026, ID_ALIGN_RIGHT, ID_ALIGN_TOP, 1028, ID_ALIGN_BOTTOM, ID_SPACE_EVENLY_HORIZONTALLY,
              ID_SPACE_EVENLY_VERTICALLY, ID_CENTRE_HORIZONTALLY, ID_CENTRE_VERTICALLY, ID_SAME_WIDTH, ID_SAME_HEIGHT,
              ID_SAME_SIZE}},
            {2237, 16, {ID_TURN_MENU}},
            {2237, 16, {ID_TURN_90, ID_TURN_270, ID_MIRROR_TOP_BOTTOM, ID_MIRROR_LEFT_RIGHT}},
            {2227, 16, {ID_FILL_COLOR, ID_LINE_COLOR}},
            {2226, 16, {ID_NO_COLOR, ID_MORE_COLORS, 1436, 1434}},
            {2238, 16, {ID_EDIT_UNDO, ID_EDIT_REDO}},
            {2240, 32, {ID_EDIT_PASTE}},
            {2225, 16, {ID_EDIT_CUT, ID_EDIT_COPY, 1085}},
            {2228, 16, s2228},
            {2235,
             16,
             {ID_MOVE_TO_COLOR, ID_MOVE_TO_GREY, ID_MOVE_TO_BLACK, ID_MOVE_TO_OVERLAY, ID_PANEL_COLOR, ID_PANEL_GREY,
              ID_PANEL_BLACK, ID_PANEL_OVERLAY}},
            {2254, 32, {1294, 1292, 1296, 1298, 1452, 1453, 1454, 1455, ID_INVERT_BLACK, ID_INVERT_OVERLAY}},
            {2239,
             16,
             {ID_SIDE_PANES, ID_GRID, ID_VIEW_STATUS_BAR, ID_ZOOM_CUSTOM, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_100,
              ID_ZOOM_FIT}},
            {2253, 32, {ID_SHOW_SIDE_0, ID_SHOW_SIDE_1}},
            {2252, 32, {ID_SHOW_SIDE_2, ID_SHOW_SIDE_3}},
            {2234, 16, {ID_SIDE_BACK_COLOR, ID_SHOW_BACKGROUND, ID_EDIT_BACKGROUND_PICTURE}},
            {2250,
             32,
             {ID_SNAP_TO_GRID, ID_FIELD_MANAGER, ID_MAGNETIC_SETUP, ID_BARCODE_SIZE_BY_FRAME, ID_TEXT_FIT,
              ID_PICTURE_STEPS}},
            {2232,
             16,
             {ID_LANGUAGE_ENGLISH, ID_LANGUAGE_KOREAN, ID_LANGUAGE_JAPANESE, ID_LANGUAGE_CHINESE_SIMPLIFIED,
              ID_LANGUAGE_CHINESE_TRADITIONAL, ID_LANGUAGE_SPANISH, ID_LANGUAGE_FRENCH, ID_LANGUAGE_PORTUGUESE,
              ID_LANGUAGE_PERSIAN, ID_LANGUAGE_RUSSIAN, ID_LANGUAGE_ARABIC}},
            {2248, 32, {1229, 1237, 1235, 1225, 1227, 1231, 1233, 1241, 1239, 1243, 1223}},
            {2216, 32, {ID_LASER_MODULE}},
            {2217, 32, {ID_LASER_SETUP}},
            {2241,
             32,
             {ID_MANAGE_DATABASE, 1071, ID_CLOSE_DATABASE, ID_CONNECT_FIELDS, ID_RELOAD_DATABASE, ID_PROJECT_PASSWORD}},
            {2251,
             32,
             {ID_LANGUAGE_ENGLISH, ID_LANGUAGE_KOREAN, ID_LANGUAGE_JAPANESE, ID_LANGUAGE_CHINESE_SIMPLIFIED,
              ID_LANGUAGE_CHINESE_TRADITIONAL, ID_LANGUAGE_SPANISH, ID_LANGUAGE_PORTUGUESE, ID_LANGUAGE_PERSIAN,
              ID_LANGUAGE_RUSSIAN, ID_LANGUAGE_ARABIC, ID_PLUGIN_CAPTURE_POPUP, ID_PLUGIN_CHIP_POPUP,
              ID_PLUGIN_CONTACTLESS_POPUP}},
            {2380, 32, {ID_PRINT_RECORDS}},
            {2255, 32, {ID_PRINT_QUEUE}},
            {2230, 16, {ID_USER_MANUAL, ID_APP_ABOUT}},
            {2244, 32, {1164, 1048}},
            {2220, 32, {1186}},
        };
    }();
    return strips;
}
