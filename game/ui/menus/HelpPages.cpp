/*
 * Builds a nested list of string ids, one inner list per page, in which the argument changes the
 * controls page alone.
 */
#include "game/ui/menus/HelpPages.h"

namespace Menus
{

std::vector<std::vector<int>> HelpPages(bool withGyroscopeLine)
{
    // Filled before the table because an initialiser list cannot leave an entry out. Without the
    // gyroscope line the page is 1217, 1218, 1220; with it, 1219 comes before 1220.
    std::vector<int> controls = {1217, 1218};
    if (withGyroscopeLine)
        controls.push_back(1219);
    controls.push_back(1220);

    return {
        {1187, 1188, 1189, 1190},
        {1191, 1192, 1193, 1194},
        {1195, 1196},
        {1197, 1198, 1199, 1200},
        {1201, 1202, 1203},
        {1204, 1205, 1206, 1207},
        {1208, 1209, 1210},
        {1211, 1212},
        {1213, 1214},
        {1215, 1216},
        controls,
        {1221, 1222, 1223, 1224},
        {1226, 1227, 1228},
        {1229, 1230, 1231},
        {1229, 1232},
        {1233, 1234, 1235, 1236},
        {1237, 1238, 1239, 1240},
        {1241, 1242},
        {1243, 1244},
        {1245, 1246, 1247, 1248, 1249, 1250, 1251},
        {1252, 1253, 1254, 1255},
    };
}

} // namespace Menus
