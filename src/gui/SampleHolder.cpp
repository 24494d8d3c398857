#include "gui/SampleHolder.h"

namespace kavindo {

InfoContent SampleHolder()
{
    InfoContent sample;
    sample.ShownName = "王晓明";
    sample.ShownStatus = "正常";
    sample.ShownNumber = "12345678901234567890";
    sample.ShownDept = "信息工程学院计算机科学与技术系软件工程专业二零零六级本科一班学生";
    sample.ShownRemark = "一卡通校园卡示例备注";
    sample.PhotoPath = "F200611220816141528524363.jpg";
    sample.ShowPhoto = true;
    return sample;
}

} // namespace kavindo
