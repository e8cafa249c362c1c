<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>qm</name>
    <message>
        <location filename="../src/app/main.cpp" line="+38"/>
        <source>Cannot make the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cannot read the database schema %1: %2</source>
        <translation>无法读取数据库结构 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/backup/backupcommands.cpp" line="+58"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>It was cancelled.</source>
        <translation>已取消。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1: %2 (now %3)</source>
        <translation>%1：%2（现为 %3）</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Checking %1...</source>
        <translation>正在检查 %1...</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Restore the data from %1, a backup of %2?

Everything Quillmate holds now is replaced by what the backup holds:
%3

A safety copy of the data as it is now is kept in the data folder first.</source>
        <translation>要用 %1（%2 的备份）恢复数据吗？

Quillmate 现有的全部数据将被备份中的数据替换：
%3

替换前会先在数据文件夹中保留一份当前数据的安全副本。</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+69"/>
        <source>Data Restore</source>
        <translation>数据恢复</translation>
    </message>
    <message>
        <location line="-62"/>
        <source>Restoring the data from %1...</source>
        <translation>正在从 %1 恢复数据...</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>A data backup is being made. Please try again when it has finished.</source>
        <translation>正在备份数据，请在备份完成后再试。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source> Please try again when it has finished.</source>
        <translation>请在完成后再试。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Data Backup</source>
        <translation>数据备份</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Backing up the data...</source>
        <translation>正在备份数据...</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Data backup completed!</source>
        <translation>数据备份完成！</translation>
    </message>
    <message>
        <location line="+20"/>
        <source> The database was not changed.</source>
        <translation>数据库未被更改。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The data is being restored.</source>
        <translation>正在恢复数据。</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Data resotre successfully!
</source>
        <translation>数据恢复成功！
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The data as it was before is kept in %1.</source>
        <translation>恢复前的数据保存在 %1。</translation>
    </message>
    <message>
        <location filename="../src/backup/databasecopy.cpp" line="+30"/>
        <source>out of memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <location line="+186"/>
        <source>%1 is not a Quillmate database: the table %2 is missing.</source>
        <translation>%1 不是 Quillmate 数据库：缺少表 %2。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is not a Quillmate database: the table %2 has no column %3.</source>
        <translation>%1 不是 Quillmate 数据库：表 %2 中没有列 %3。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 holds objects that are not Quillmate&apos;s and would act on your data: %2.</source>
        <translation>%1 含有不属于 Quillmate 的对象，它们会改动您的数据：%2。</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>%1 is a folder.</source>
        <translation>%1 是一个文件夹。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is the database Quillmate is using. Choose another file for the backup.</source>
        <translation>%1 是 Quillmate 正在使用的数据库，请为备份另选一个文件。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The backup could not be written to %1: %2</source>
        <translation>无法将备份写入 %1：%2</translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+104"/>
        <source>it was cancelled.</source>
        <translation>已被取消。</translation>
    </message>
    <message>
        <location line="-74"/>
        <source>%1 is not a file.</source>
        <translation>%1 不是文件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is the database Quillmate is using.</source>
        <translation>%1 是 Quillmate 正在使用的数据库。</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+2"/>
        <source>%1 cannot be opened: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is damaged: %2</source>
        <translation>%1 已损坏：%2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is not a database that can be restored: %2</source>
        <translation>%1 不是可以恢复的数据库：%2</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../src/search/searchquery.cpp" line="+483"/>
        <source>Plans</source>
        <translation>计划</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/search/searchquery.cpp" line="+2"/>
        <source>Memos</source>
        <translation>备忘录</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Diary entries</source>
        <translation>日记</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/search/searchquery.cpp" line="+4"/>
        <source>Contacts</source>
        <translation>联系人</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../src/search/searchquery.cpp" line="+4"/>
        <source>Appointments</source>
        <translation>约会</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Timed alerts</source>
        <translation>定时提醒</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../src/search/searchquery.cpp" line="+2"/>
        <source>Website notes</source>
        <translation>网址收藏</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mails</source>
        <translation>邮件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Mail accounts</source>
        <translation>邮件账户</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Library entries</source>
        <translation>娱乐库条目</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>The database could not be restored from %1: %2</source>
        <translation>无法从 %1 恢复数据库：%2</translation>
    </message>
    <message>
        <location filename="../src/browser/browserrules.cpp" line="+21"/>
        <source>New Page</source>
        <translation>新页面</translation>
    </message>
    <message>
        <location filename="../src/core/secretstore.cpp" line="+30"/>
        <source>No password store is available: the password is kept until Quillmate closes.</source>
        <translation>没有可用的密码存储：密码只保留到 Quillmate 关闭为止。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The password store did not answer.</source>
        <translation>密码存储没有响应。</translation>
    </message>
    <message>
        <location filename="../src/core/shellopen.cpp" line="+30"/>
        <source>its name is not valid text on this system</source>
        <translation>它的名称在本系统中不是有效的文本</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the system refused it</source>
        <translation>系统拒绝了该操作</translation>
    </message>
    <message>
        <location filename="../src/core/ui.cpp" line="+67"/>
        <source>&amp;Yes</source>
        <translation>是(&amp;Y)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;No</source>
        <translation>否(&amp;N)</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/core/webmodule.cpp" line="+15"/>
        <source>the web engine does not run as root. Start Quillmate as a normal user, or set QTWEBENGINE_DISABLE_SANDBOX=1.</source>
        <translation>网页引擎不能以 root 身份运行。请以普通用户身份启动 Quillmate，或设置 QTWEBENGINE_DISABLE_SANDBOX=1。</translation>
    </message>
    <message>
        <location filename="../src/imaging/jpegcodec.cpp" line="+148"/>
        <source>Cannot open file %1: %2</source>
        <translation>无法打开文件 %1：%2</translation>
    </message>
    <message>
        <location line="+71"/>
        <location filename="../src/painter/picturefile.cpp" line="+67"/>
        <source>There is no picture to write</source>
        <translation>没有可写入的图片</translation>
    </message>
    <message>
        <location filename="../src/imaging/pictureresult.cpp" line="+22"/>
        <source>The picture was only partly read: %1</source>
        <translation>图片只读取了一部分：%1</translation>
    </message>
    <message>
        <location filename="../src/interchange/interchangecommands.cpp" line="+48"/>
        <source>The file %1 cannot be written: %2</source>
        <translation>无法写入文件 %1：%2</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calendars and contacts (*.ics *.ical *.ifb *.vcf *.vcard);;All files (*)</source>
        <translation>日历和联系人 (*.ics *.ical *.ifb *.vcf *.vcard);;所有文件 (*)</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>There is nothing to export.</source>
        <translation>没有可导出的内容。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>vCard files (*.vcf)</source>
        <translation>vCard 文件 (*.vcf)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>iCalendar files (*.ics)</source>
        <translation>iCalendar 文件 (*.ics)</translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n item(s) exported to %1.</source>
        <translation>
            <numerusform>已将 %n 个条目导出到 %1。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Left out:</source>
        <translation>未包含：</translation>
    </message>
    <message>
        <location filename="../src/library/librarypanel.cpp" line="+40"/>
        <source>A folder scan is under way. Please wait.</source>
        <translation>正在扫描文件夹，请稍候。</translation>
    </message>
    <message>
        <location filename="../src/mail/mailconnection.cpp" line="+35"/>
        <source>The server %1 offers no encryption, so the password was not sent. Choose Security: None in Set account to connect without it.</source>
        <translation>服务器 %1 不提供加密，因此没有发送密码。如需不加密连接，请在“设置账户”中将“安全”选为“无”。</translation>
    </message>
    <message>
        <location filename="../src/mail/mailpanel.cpp" line="+90"/>
        <location filename="../src/reports/reportlayout.cpp" line="+88"/>
        <source>Subject</source>
        <translation>主题</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/records/recordkinds.cpp" line="+65"/>
        <location line="+3"/>
        <location line="+20"/>
        <location filename="../src/reports/reportlayout.cpp" line="-34"/>
        <location line="+30"/>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <location filename="../src/mail/mailreading.cpp" line="+48"/>
        <location filename="../src/shell/autostart.cpp" line="+64"/>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <location line="+33"/>
        <location filename="../src/mail/readmail.cpp" line="+93"/>
        <source>Cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/mail/mailsender.cpp" line="+167"/>
        <location line="+97"/>
        <source>libcurl is not available</source>
        <translation>libcurl 不可用</translation>
    </message>
    <message>
        <location filename="../src/mail/mailstore.cpp" line="+55"/>
        <source>Cannot write the saved parts in %1 to the disk: %2</source>
        <translation>无法将 %1 中保存的附件写入磁盘：%2</translation>
    </message>
    <message>
        <location filename="../src/mail/mimemessage.cpp" line="+239"/>
        <source>  a part without a name (%1)</source>
        <translation>一个没有名称的部分（%1）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  &quot;%1&quot; (%2)</source>
        <translation>“%1”（%2）</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Not saved: %1 of this message&apos;s parts (at most %2 are saved from one message):</source>
        <translation>未保存：此邮件的 %1 个部分（每封邮件最多保存 %2 个）：</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>The structure of this message could not be read: its text is shown as it came, and the whole message is saved as a file.</source>
        <translation>无法读取此邮件的结构：其文本按原样显示，整封邮件已保存为文件。</translation>
    </message>
    <message>
        <location filename="../src/mail/outgoingmail.cpp" line="+210"/>
        <source>The attachment %1 cannot be read: %2</source>
        <translation>无法读取附件 %1：%2</translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+8"/>
        <source>The message could not be written.</source>
        <translation>无法写入邮件。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The attachment %1 changed while it was sent.</source>
        <translation>附件 %1 在发送过程中被更改了。</translation>
    </message>
    <message>
        <location filename="../src/mail/partfiles.cpp" line="+216"/>
        <source>Cannot make a folder for a mail&apos;s parts in %1: %2</source>
        <translation>无法在 %1 中为邮件的附件创建文件夹：%2</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>The mailbox folder %1 is missing.</source>
        <translation>邮箱文件夹 %1 不存在。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cannot save %1 in %2: %3</source>
        <translation>无法将 %1 保存到 %2：%3</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Cannot save %1: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/mail/receivesteps.cpp" line="+26"/>
        <source>The mail received so far is kept.</source>
        <translation>已收到的邮件会保留。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>a message from the server did not fit into memory.</source>
        <translation>服务器发来的一条消息太大，内存放不下。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Connect server failed!
</source>
        <translation>连接服务器失败！
</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Receiving stopped: %1</source>
        <translation>接收已停止：%1</translation>
    </message>
    <message>
        <location filename="../src/messenger/friendfile.cpp" line="+42"/>
        <source>Cannot read the friend list %1: %2</source>
        <translation>无法读取好友列表 %1：%2</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+10"/>
        <location line="+11"/>
        <source>Cannot write the friend list %1: %2</source>
        <translation>无法写入好友列表 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/painter/palette.h" line="+21"/>
        <source>Black</source>
        <translation>黑色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maroon</source>
        <translation>栗色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Olive</source>
        <translation>橄榄色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Navy</source>
        <translation>藏青色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Teal</source>
        <translation>蓝绿色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Silver</source>
        <translation>银色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Gray</source>
        <translation>灰色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lime</source>
        <translation>酸橙色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fuchsia</source>
        <translation>紫红色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Aqua</source>
        <translation>浅绿色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>White</source>
        <translation>白色</translation>
    </message>
    <message>
        <location filename="../src/painter/picturefile.cpp" line="-44"/>
        <source>Cannot open file %1. %2</source>
        <translation>无法打开文件 %1。%2</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Bitmap image is not valid (%1)</source>
        <translation>位图无效（%1）</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>无法创建文件“%1”。%2</translation>
    </message>
    <message>
        <location filename="../src/pictures/thumbnails.cpp" line="+66"/>
        <source>It could not be read before</source>
        <translation>之前已无法读取</translation>
    </message>
    <message>
        <location filename="../src/reader/speech.cpp" line="+36"/>
        <source>The speech synthesizer espeak-ng could not be started.</source>
        <translation>无法启动语音合成器 espeak-ng。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The voice %1 is not available.</source>
        <translation>语音 %1 不可用。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The text could not be spoken (espeak-ng error %1).</source>
        <translation>无法朗读该文本（espeak-ng 错误 %1）。</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>%1 could not be written: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/records/recordkinds.cpp" line="-61"/>
        <source>Make plan</source>
        <translation>制定计划</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+6"/>
        <location line="+7"/>
        <source>Plan name</source>
        <translation>计划名称</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>Plan content</source>
        <translation>计划内容</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+5"/>
        <location line="+7"/>
        <location filename="../src/reports/reportlayout.cpp" line="-40"/>
        <source>Make date</source>
        <translation>制定日期</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+5"/>
        <location line="+7"/>
        <location filename="../src/reports/reportlayout.cpp" line="+2"/>
        <source>Realize date</source>
        <translation>实现日期</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <location filename="../src/reports/reportlayout.cpp" line="+2"/>
        <source>Author</source>
        <translation>制定人</translation>
    </message>
    <message>
        <location line="-6"/>
        <source>Add Plan</source>
        <translation>添加计划</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit Plan</source>
        <translation>编辑计划</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+18"/>
        <location line="+10"/>
        <location line="+16"/>
        <location line="+11"/>
        <location filename="../src/reports/reportlayout.cpp" line="+2"/>
        <location line="+6"/>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <location line="-52"/>
        <source>Plan name can&apos;t be null!</source>
        <translation>计划名称不能为空！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Author can&apos;t be null!</source>
        <translation>制定人不能为空！</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+25"/>
        <location line="+27"/>
        <source>Content can&apos;t be null!</source>
        <translation>内容不能为空！</translation>
    </message>
    <message>
        <location line="-42"/>
        <source>Memo</source>
        <translation>备忘录</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+4"/>
        <location line="+6"/>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Add memo</source>
        <translation>添加备忘录</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit memo</source>
        <translation>编辑备忘录</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Title can&apos;t be null!</source>
        <translation>标题不能为空！</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+11"/>
        <source>Write diary</source>
        <translation>写日记</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+11"/>
        <location filename="../src/reports/reportlayout.cpp" line="-17"/>
        <source>Feel</source>
        <translation>心情</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Edit diary</source>
        <translation>编辑日记</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Address list</source>
        <translation>通讯录</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+9"/>
        <location line="+8"/>
        <location filename="../src/reports/reportlayout.cpp" line="+25"/>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <location line="-16"/>
        <location line="+17"/>
        <location filename="../src/reports/reportlayout.cpp" line="+1"/>
        <source>Telephone</source>
        <translation>电话</translation>
    </message>
    <message>
        <location line="-16"/>
        <location filename="../src/reports/reportlayout.cpp" line="+8"/>
        <source>ICQ</source>
        <translation>ICQ</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/reports/reportlayout.cpp" line="-2"/>
        <source>eMail</source>
        <translation>电子邮件</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+6"/>
        <location line="+11"/>
        <location filename="../src/reports/reportlayout.cpp" line="-4"/>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <location line="-16"/>
        <location line="+6"/>
        <location line="+11"/>
        <location filename="../src/reports/reportlayout.cpp" line="+2"/>
        <source>Company</source>
        <translation>公司</translation>
    </message>
    <message>
        <location line="-16"/>
        <location line="+13"/>
        <location filename="../src/reports/reportlayout.cpp" line="+6"/>
        <source>Fax</source>
        <translation>传真</translation>
    </message>
    <message>
        <location line="-12"/>
        <location line="+17"/>
        <location line="+17"/>
        <location filename="../src/reports/reportlayout.cpp" line="+2"/>
        <source>Kind</source>
        <translation>类别</translation>
    </message>
    <message>
        <location line="-27"/>
        <source>Add linkman</source>
        <translation>添加联系人</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit Address list</source>
        <translation>编辑通讯录</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>eMail：</source>
        <translation>电子邮件：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>ICQ：</source>
        <translation>ICQ：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Name can&apos;t be null!</source>
        <translation>姓名不能为空！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>kind can&apos;t be null!</source>
        <translation>类别不能为空！</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Website Note</source>
        <translation>网址收藏</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Website Name</source>
        <translation>网站名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>URL</source>
        <translation>网址</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Keyword</source>
        <translation>关键字</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Website name can&apos;t be null!</source>
        <translation>网站名称不能为空！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>URL can&apos;t be null!</source>
        <translation>网址不能为空！</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Friend</source>
        <translation>朋友</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Family</source>
        <translation>家人</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Customer</source>
        <translation>客户</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Please select date!</source>
        <translation>请选择日期！</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Email is invalid!</source>
        <translation>电子邮件地址无效！</translation>
    </message>
    <message>
        <location filename="../src/reminders/logindpoweroff.cpp" line="+14"/>
        <location line="+9"/>
        <source>The computer cannot be switched off: %1</source>
        <translation>无法关闭计算机：%1</translation>
    </message>
    <message>
        <location filename="../src/reminders/reminderrules.cpp" line="+270"/>
        <source>%1 days</source>
        <translation>%1 天</translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>Today you have %n appointment(s)</source>
        <translation>
            <numerusform>今天您有 %n 个约会</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>You didn&apos;t setup any alerts</source>
        <translation>您没有设置任何提醒</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>You have setup some alerts</source>
        <translation>您已设置了一些提醒</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>The plan &quot;%1&quot; is left out of the countdown: its realize date &apos;%2&apos; cannot be read.</source>
        <translation>计划“%1”不计入倒计时：无法读取其实现日期“%2”。</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>The appointment with &quot;%1&quot; cannot be raised: its %2 &apos;%3&apos; cannot be read.</source>
        <translation>无法提醒与“%1”的约会：无法读取其%2“%3”。</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+25"/>
        <source>date</source>
        <translation>日期</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+25"/>
        <source>time</source>
        <translation>时间</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>The alert &quot;%1&quot; cannot be raised: its %2 &apos;%3&apos; cannot be read.</source>
        <translation>无法发出提醒“%1”：无法读取其%2“%3”。</translation>
    </message>
    <message>
        <location line="+160"/>
        <source>%1  %2</source>
        <comment>alert window: time, content</comment>
        <translation>%1  %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source> (with %1, at %2)</source>
        <translation>（与 %1，在 %2）</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> (with %1)</source>
        <translation>（与 %1）</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> (at %1)</source>
        <translation>（在 %1）</translation>
    </message>
    <message>
        <location filename="../src/reminders/shutdownrules.h" line="+56"/>
        <source>The computer halts in %1 seconds</source>
        <translation>计算机将在 %1 秒后关机</translation>
    </message>
    <message>
        <location filename="../src/reports/reportlayout.cpp" line="-34"/>
        <source>Print plan</source>
        <translation>打印计划</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Print memo</source>
        <translation>打印备忘录</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Print diary</source>
        <translation>打印日记</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Print linkman</source>
        <translation>打印通讯录</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Print mails</source>
        <translation>打印邮件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>From</source>
        <comment>a mail&apos;s sender</comment>
        <translation>发件人</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>CC</source>
        <translation>抄送</translation>
    </message>
    <message>
        <location filename="../src/reports/reportpreview.cpp" line="+13"/>
        <source>Printing cannot be started: </source>
        <translation>无法开始打印：</translation>
    </message>
    <message>
        <location filename="../src/search/searchquery.cpp" line="-8"/>
        <source>Diary</source>
        <translation>日记</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Alerts</source>
        <translation>提醒</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Mail</source>
        <translation>邮件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Library</source>
        <translation>娱乐库</translation>
    </message>
    <message>
        <location filename="../src/shell/autostart.cpp" line="-6"/>
        <source>Cannot remove %1</source>
        <translation>无法删除 %1</translation>
    </message>
    <message>
        <location filename="../src/shell/givenfiles.cpp" line="+53"/>
        <source>Quillmate cannot open %1: it is neither a calendar (.ics) nor a contacts (.vcf) file.</source>
        <translation>Quillmate 无法打开 %1：它既不是日历文件（.ics），也不是联系人文件（.vcf）。</translation>
    </message>
    <message>
        <location filename="../src/shell/helpandreader.cpp" line="+32"/>
        <source>The manual %1 cannot be shown: the desktop has no program that opens web pages.</source>
        <translation>无法显示手册 %1：桌面上没有可以打开网页的程序。</translation>
    </message>
    <message>
        <location filename="../src/shell/mailloader.cpp" line="+20"/>
        <source>The mail passwords cannot be moved to the secret store: </source>
        <translation>无法将邮件密码移到密钥存储中：</translation>
    </message>
    <message>
        <location filename="../src/shell/singleinstance.cpp" line="+35"/>
        <source>%1 cannot be read (%2)</source>
        <translation>无法读取 %1（%2）</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 is not a folder</source>
        <translation>%1 不是文件夹</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 belongs to another user (uid %2)</source>
        <translation>%1 属于另一个用户（uid %2）</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is open to other users</source>
        <translation>%1 对其他用户开放</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>%1 cannot be made (%2)</source>
        <translation>无法创建 %1（%2）</translation>
    </message>
    <message>
        <location filename="../src/store/database.cpp" line="+72"/>
        <location line="+30"/>
        <source>Cannot open the database %1: %2</source>
        <translation>无法打开数据库 %1：%2</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+18"/>
        <source>The database is not open</source>
        <translation>数据库未打开</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Empty SQL text</source>
        <translation>SQL 文本为空</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The SQL text takes %1 values but %2 were given</source>
        <translation>SQL 文本需要 %1 个值，但给出了 %2 个</translation>
    </message>
    <message>
        <location line="+125"/>
        <location line="+10"/>
        <source>Cannot create %1: %2</source>
        <translation>无法创建 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/store/datefunctions.cpp" line="+34"/>
        <location filename="../src/store/datetexts.cpp" line="+407"/>
        <source>&apos;%1&apos; is not a valid date</source>
        <translation>“%1”不是有效的日期</translation>
    </message>
    <message>
        <location filename="../src/store/datetexts.cpp" line="+8"/>
        <source>&apos;%1&apos; is not a valid time</source>
        <translation>“%1”不是有效的时间</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>&apos;%1&apos; is not a valid date and time</source>
        <translation>“%1”不是有效的日期和时间</translation>
    </message>
    <message>
        <location filename="../src/store/storagefault.cpp" line="+17"/>
        <source>Quit Quillmate and put a backup copy of the database in its place (&quot;Data Restore&quot;) before you go on: what you change now may be lost.</source>
        <translation>请先退出 Quillmate，并用数据库的备份副本替换它（“数据恢复”），再继续操作：您现在所做的更改可能会丢失。</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>The folder %1 or the database in it cannot be written to (read-only). Quillmate keeps its data there: make the folder and orgdb.db writable for you, then start Quillmate again.</source>
        <translation>无法写入文件夹 %1 或其中的数据库（只读）。Quillmate 的数据保存在那里：请让您能写入该文件夹和 orgdb.db，然后重新启动 Quillmate。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The disk that holds %1 is full, so the change was not saved. Free some space on it and try again.</source>
        <translation>存放 %1 的磁盘已满，因此更改没有保存。请释放一些空间后再试。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The database %1 is damaged. </source>
        <translation>数据库 %1 已损坏。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The disk reported an error while Quillmate read or wrote %1. Check the disk; if the database is damaged, restore a backup copy of it.</source>
        <translation>Quillmate 读写 %1 时磁盘报告了错误。请检查磁盘；如果数据库已损坏，请恢复其备份副本。</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>The database %1 is damaged (%2). </source>
        <translation>数据库 %1 已损坏（%2）。</translation>
    </message>
    <message>
        <location filename="../src/shell/monthcalendar.cpp" line="+38"/>
        <source>MMMM yyyy</source>
        <comment>format of the month&apos;s title</comment>
        <translation>yyyy年M月</translation>
    </message>
    <message>
        <location filename="../src/reminders/recurrence.cpp" line="+81"/>
        <source>first</source>
        <comment>which weekday of the month</comment>
        <translation>第一</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>second</source>
        <comment>which weekday of the month</comment>
        <translation>第二</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>third</source>
        <comment>which weekday of the month</comment>
        <translation>第三</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>fourth</source>
        <comment>which weekday of the month</comment>
        <translation>第四</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>fifth</source>
        <comment>which weekday of the month</comment>
        <translation>第五</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>last</source>
        <comment>which weekday of the month</comment>
        <translation>最后一</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>every day</source>
        <translation>每天</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>every %n days</source>
        <translation>
            <numerusform>每 %n 天</numerusform>
        </translation>
    </message>
    <message>
        <location line="+9"/>
        <source>every week on %1</source>
        <translation>每周的%1</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>every %n weeks on %1</source>
        <translation>
            <numerusform>每 %n 周的%1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 %2</source>
        <comment>ordinal and weekday: second Tuesday</comment>
        <translation>%1个%2</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>every month on day %1</source>
        <translation>每月 %1 日</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>every %n months on day %1</source>
        <translation>
            <numerusform>每 %n 个月的 %1 日</numerusform>
        </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>every %1 of the month</source>
        <translation>每月的%1</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>the %1 of every %n months</source>
        <translation>
            <numerusform>每 %n 个月的%1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+8"/>
        <source>MMMM d</source>
        <comment>date format of the day a yearly repeat falls on</comment>
        <translation>M月d日</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>every year on %1</source>
        <translation>每年%1</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>every %n years on %1</source>
        <translation>
            <numerusform>每 %n 年的%1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>once</source>
        <translation>共 1 次</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n times</source>
        <translation>
            <numerusform>共 %n 次</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>until %1</source>
        <translation>直到 %1</translation>
    </message>
    <message>
        <location line="+215"/>
        <location line="+11"/>
        <source>does not repeat</source>
        <translation>不重复</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>repeats by the rule %1</source>
        <translation>按规则 %1 重复</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the repeat rule %1 cannot be read</source>
        <translation>无法读取重复规则 %1</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>one date skipped</source>
        <translation>跳过 1 个日期</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n dates skipped</source>
        <translation>
            <numerusform>跳过 %n 个日期</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../src/mail/mailaccountdialog.cpp" line="+323"/>
        <source>POP3 %1: logged in; %n message(s) on the server.</source>
        <translation>
            <numerusform>POP3 %1：已登录；服务器上有 %n 封邮件。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>POP3 %1: failed: %2</source>
        <translation>POP3 %1：失败：%2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>SMTP %1: logged in: %2</source>
        <translation>SMTP %1：已登录：%2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SMTP %1: failed: %2</source>
        <translation>SMTP %1：失败：%2</translation>
    </message>
    <message>
        <location filename="../src/mail/mailreplies.cpp" line="+70"/>
        <source>On %1, %2 wrote:</source>
        <translation>%2 于 %1 写道：</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>-------- Forwarded message --------</source>
        <translation>-------- 转发的邮件 --------</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>From: %1</source>
        <translation>发件人：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Date: %1</source>
        <translation>日期：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Subject: %1</source>
        <translation>主题：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To: %1</source>
        <translation>收件人：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CC: %1</source>
        <translation>抄送：%1</translation>
    </message>
    <message>
        <location filename="../src/mail/readmail.cpp" line="-26"/>
        <source>That mail is no longer in the mailbox.</source>
        <translation>该邮件已不在邮箱中。</translation>
    </message>
    <message>
        <location line="+98"/>
        <source>missing</source>
        <translation>缺失</translation>
    </message>
    <message>
        <source>The server %1 could not be trusted: %2</source>
        <translation type="vanished">无法信任服务器 %1：%2</translation>
    </message>
    <message>
        <source>The server %1 cannot be reached: %2</source>
        <translation type="vanished">无法连接服务器 %1：%2</translation>
    </message>
    <message>
        <source>The server %1 sent the request on to %2, which is not followed.</source>
        <translation type="vanished">服务器 %1 将请求转到了 %2，程序不会跟随。</translation>
    </message>
    <message>
        <source>The server %1 refused the user name or password (%2). Check them in Settings.</source>
        <translation type="vanished">服务器 %1 拒绝了用户名或密码（%2）。请在“设置”中检查。</translation>
    </message>
    <message>
        <source>The item %1 changed on the server meanwhile (%2).</source>
        <translation type="vanished">条目 %1 在此期间已在服务器上更改（%2）。</translation>
    </message>
    <message>
        <source>The server %1 refused %2 %3 (%4).</source>
        <translation type="vanished">服务器 %1 拒绝了 %2 %3（%4）。</translation>
    </message>
    <message>
        <source>it holds no card that can be read.</source>
        <translation type="vanished">其中没有可读取的名片。</translation>
    </message>
    <message>
        <source>it has no name.</source>
        <translation type="vanished">它没有姓名。</translation>
    </message>
    <message>
        <source>The server %1 names no calendar or contacts account for this user.</source>
        <translation type="vanished">服务器 %1 没有为此用户提供日历或联系人账户。</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not a WebDAV multistatus.</source>
        <translation type="vanished">服务器的应答不是 WebDAV 多状态应答。</translation>
    </message>
    <message>
        <source>The server&apos;s answer cannot be read: %1 (line %2).</source>
        <translation type="vanished">无法读取服务器的应答：%1（第 %2 行）。</translation>
    </message>
</context>
<context>
    <name>qm::AboutDialog</name>
    <message>
        <location filename="../src/shell/aboutdialog.cpp" line="+15"/>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&lt;b&gt;Quillmate&lt;/b&gt;&lt;br&gt;A desktop office assistant: plans, memos, a diary, an address book, alerts and appointments, mail, a browser, a media library, a LAN messenger, a painter and a notepaper.&lt;br&gt;&lt;br&gt;Written by the Quillmate developers.</source>
        <translation>&lt;b&gt;Quillmate&lt;/b&gt;&lt;br&gt;桌面办公助手：计划、备忘录、日记、通讯录、提醒和约会、邮件、浏览器、娱乐库、局域网消息、画图板和手写便笺。&lt;br&gt;&lt;br&gt;由 Quillmate 开发者编写。</translation>
    </message>
</context>
<context>
    <name>qm::AddFriendDialog</name>
    <message>
        <location filename="../src/messenger/addfrienddialog.cpp" line="+18"/>
        <source>Add friend</source>
        <translation>添加好友</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Computer Name or IP</source>
        <translation>计算机名或 IP</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>qm::AlertWindow</name>
    <message>
        <location filename="../src/reminders/alertwindow.cpp" line="+46"/>
        <source>Alert</source>
        <translation>提醒</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>I see</source>
        <translation>知道了</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&amp;Snooze</source>
        <translation>稍后提醒(&amp;S)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>For &amp;5 minutes</source>
        <translation>5 分钟后(&amp;5)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>For &amp;10 minutes</source>
        <translation>10 分钟后(&amp;1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>For 1 &amp;hour</source>
        <translation>1 小时后(&amp;H)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Until &amp;tomorrow at this time</source>
        <translation>明天此时(&amp;T)</translation>
    </message>
</context>
<context>
    <name>qm::AlertsPanel</name>
    <message>
        <location filename="../src/reminders/alertspanel.cpp" line="+30"/>
        <source>No record!</source>
        <translation>没有记录！</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Are you sure?</source>
        <translation>确定吗？</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Alert content can&apos;t be null!</source>
        <translation>提醒内容不能为空！</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Timing alarm</source>
        <translation>定时提醒</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Add or Edit Alerts</source>
        <translation>添加或编辑提醒</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alert &amp;date</source>
        <translation>提醒日期(&amp;D)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alert &amp;time</source>
        <translation>提醒时间(&amp;T)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alert &amp;content</source>
        <translation>提醒内容(&amp;C)</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Setup shutdown time</source>
        <translation>设置关机时间</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Setup</source>
        <translation>设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Query</source>
        <translation>查询</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Alert date</source>
        <translation>提醒日期</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Alert time</source>
        <translation>提醒时间</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alert content</source>
        <translation>提醒内容</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The computer will be switched off tomorrow at %1.</source>
        <translation>计算机将于明天 %1 关机。</translation>
    </message>
</context>
<context>
    <name>qm::AppointmentsPanel</name>
    <message>
        <location filename="../src/reminders/appointmentspanel.cpp" line="+37"/>
        <source>No records!</source>
        <translation>没有记录！</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Are you sure？</source>
        <translation>确定吗？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Appointment object can&apos;t be null!</source>
        <translation>约会对象不能为空！</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>My Appointment</source>
        <translation>我的约会</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Query</source>
        <translation>查询</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prior</source>
        <translation>上一条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next</source>
        <translation>下一条</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+60"/>
        <source>Object</source>
        <translation>对象</translation>
    </message>
    <message>
        <location line="-58"/>
        <location line="+18"/>
        <location line="+42"/>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <location line="-42"/>
        <source>Linkman</source>
        <translation>联系人</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+43"/>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <location line="-43"/>
        <location line="+45"/>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Choose from the address book</source>
        <translation>从通讯录中选择</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Add or Edit</source>
        <translation>添加或编辑</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Alert</source>
        <translation>提醒</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>qm::CollectDialog</name>
    <message>
        <location filename="../src/records/collectdialog.cpp" line="+18"/>
        <source>Collection</source>
        <translation>收藏</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>URL</source>
        <translation>网址</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kind</source>
        <translation>类别</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>URL can&apos;t be null</source>
        <translation>网址不能为空</translation>
    </message>
</context>
<context>
    <name>qm::ContactsDown</name>
    <message>
        <source>it has no name.</source>
        <translation type="obsolete">它没有名称。</translation>
    </message>
</context>
<context>
    <name>qm::CountdownWindow</name>
    <message>
        <location filename="../src/reminders/countdownwindow.cpp" line="+17"/>
        <source>alert of halt</source>
        <translation>关机提醒</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>qm::DataModule</name>
    <message>
        <location filename="../src/store/datamodule.cpp" line="+34"/>
        <source>Cannot open the database %1: %2</source>
        <translation>无法打开数据库 %1：%2</translation>
    </message>
</context>
<context>
    <name>qm::DavAccountPage</name>
    <message>
        <source>(none)</source>
        <translation type="vanished">（无）</translation>
    </message>
    <message>
        <source>Calendar and contacts server</source>
        <translation type="vanished">日历和联系人服务器</translation>
    </message>
    <message>
        <source>dav.example.org or https://dav.example.org/</source>
        <translation type="vanished">dav.example.org 或 https://dav.example.org/</translation>
    </message>
    <message>
        <source> min</source>
        <translation type="vanished"> 分钟</translation>
    </message>
    <message>
        <source>&amp;Find calendars</source>
        <translation type="vanished">查找日历(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Server:</source>
        <translation type="vanished">服务器(&amp;S)：</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation type="vanished">用户名(&amp;U)：</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation type="vanished">密码(&amp;P)：</translation>
    </message>
    <message>
        <source>Sync &amp;every:</source>
        <translation type="vanished">同步间隔(&amp;E)：</translation>
    </message>
    <message>
        <source>Appointments and &amp;alerts:</source>
        <translation type="vanished">约会和提醒(&amp;A)：</translation>
    </message>
    <message>
        <source>P&amp;lans:</source>
        <translation type="vanished">计划(&amp;L)：</translation>
    </message>
    <message>
        <source>&amp;Contacts:</source>
        <translation type="vanished">联系人(&amp;C)：</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server&apos;s address. Give a host name such as dav.example.org or a URL that starts with https://.</source>
        <translation type="vanished">“%1”不是服务器地址。请输入主机名（如 dav.example.org）或以 https:// 开头的网址。</translation>
    </message>
    <message>
        <source>Give the server and the user name first.</source>
        <translation type="vanished">请先填写服务器和用户名。</translation>
    </message>
    <message>
        <source>Looking for calendars and address books on %1…</source>
        <translation type="vanished">正在 %1 上查找日历和通讯录…</translation>
    </message>
    <message>
        <source>Found %1 calendar(s) and %2 address book(s).</source>
        <translation type="vanished">找到 %1 个日历和 %2 个通讯录。</translation>
    </message>
</context>
<context>
    <name>qm::DesktopNotifier</name>
    <message>
        <location filename="../src/notify/desktopnotifier.cpp" line="+84"/>
        <source>Open Quillmate</source>
        <translation>打开 Quillmate</translation>
    </message>
</context>
<context>
    <name>qm::ExportDialog</name>
    <message>
        <location filename="../src/interchange/interchangecommands.cpp" line="-79"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;What do you want to export?</source>
        <translation>要导出什么(&amp;W)？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Address book (vCard 4.0)</source>
        <translation>通讯录（vCard 4.0）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Address book for older phones (vCard 3.0)</source>
        <translation>适用于旧手机的通讯录（vCard 3.0）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calendar: appointments, alerts, plans and diary (iCalendar)</source>
        <translation>日历：约会、提醒、计划和日记（iCalendar）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Appointments (iCalendar)</source>
        <translation>约会（iCalendar）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alerts (iCalendar)</source>
        <translation>提醒（iCalendar）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plans (iCalendar)</source>
        <translation>计划（iCalendar）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diary (iCalendar)</source>
        <translation>日记（iCalendar）</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
</context>
<context>
    <name>qm::LibraryPanel</name>
    <message>
        <location filename="../src/library/librarypanel.cpp" line="+51"/>
        <source>My Entertainment</source>
        <translation>我的娱乐</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Add Directory</source>
        <translation>添加目录</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add File</source>
        <translation>添加文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remove File</source>
        <translation>移除文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remove All</source>
        <translation>全部移除</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Add dir</source>
        <translation>添加目录</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add file</source>
        <translation>添加文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>File name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Query</source>
        <translation>查询</translation>
    </message>
    <message>
        <location line="-91"/>
        <location line="+92"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location line="-92"/>
        <source>Music</source>
        <translation>音乐</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Movie</source>
        <translation>电影</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Game</source>
        <translation>游戏</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Software</source>
        <translation>软件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Book</source>
        <translation>图书</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Picture</source>
        <translation>图片</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <location line="+112"/>
        <source>File Name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Kind</source>
        <translation>类别</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Please select a kind, can&apos;t be all!</source>
        <translation>请选择一个类别，不能是“全部”！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Adding the files of %1 ...</source>
        <translation>正在添加 %1 中的文件...</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message numerus="yes">
        <location line="+17"/>
        <source>%n file(s) added ...</source>
        <translation>
            <numerusform>已添加 %n 个文件...</numerusform>
        </translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Please select a kind, can&apos;t be null!</source>
        <translation>请选择一个类别，不能为空！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>The list is empty: there is nothing to remove.</source>
        <translation>列表为空：没有可移除的内容。</translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>Remove the %n file(s) the list shows from the library?
The files themselves stay on the disk.</source>
        <translation>
            <numerusform>要从娱乐库中移除列表中显示的 %n 个文件吗？
文件本身仍保留在磁盘上。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+91"/>
        <source>The file %1 cannot be opened: it does not exist.</source>
        <translation>无法打开文件 %1：它不存在。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No program on this computer is set up to open %1.</source>
        <translation>这台计算机上没有设置可以打开 %1 的程序。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1 is a program. Start it now?

It runs with all your rights: start only programs you trust.</source>
        <translation>%1 是一个程序。现在启动它吗？

它将以您的全部权限运行：请只启动您信任的程序。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The program %1 cannot be started: %2.</source>
        <translation>无法启动程序 %1：%2。</translation>
    </message>
</context>
<context>
    <name>qm::MailAccountDialog</name>
    <message>
        <location filename="../src/mail/mailaccountdialog.cpp" line="-300"/>
        <source>All of fill can&apos;t be null!</source>
        <translation>所有项都必须填写！</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Set account</source>
        <translation>设置账户</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Carol Jones</source>
        <translation>张三</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>host or host:port</source>
        <translation>主机或 主机:端口</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>STARTTLS</source>
        <translation>STARTTLS</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TLS</source>
        <translation>TLS</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>STARTTLS and TLS never send the password unencrypted; None sends it in clear</source>
        <translation>STARTTLS 和 TLS 从不以明文发送密码；“无”以明文发送密码</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Display name</source>
        <translation>显示名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>User name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>POP3 server</source>
        <translation>POP3 服务器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SMTP server</source>
        <translation>SMTP 服务器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Security</source>
        <translation>安全</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>POP Server</source>
        <translation>POP 服务器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SMTP Server</source>
        <translation>SMTP 服务器</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+271"/>
        <source>Test connection</source>
        <translation>测试连接</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Testing…</source>
        <translation>正在测试…</translation>
    </message>
</context>
<context>
    <name>qm::MailPanel</name>
    <message>
        <location filename="../src/mail/mailpanel.cpp" line="-51"/>
        <source>It&apos;s receiving mails，Please wait....</source>
        <translation>正在接收邮件，请稍候....</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Emails</source>
        <translation>电子邮件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Config</source>
        <translation>设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Receive</source>
        <translation>接收</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prior</source>
        <translation>上一条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next</source>
        <translation>下一条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>From</source>
        <translation>发件人</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To</source>
        <translation>收件人</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Receive Box</source>
        <translation>收件箱</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send Box</source>
        <translation>发件箱</translation>
    </message>
    <message numerus="yes">
        <location line="+96"/>
        <source>%n message(s) could not be received; the next Receive tries them again.</source>
        <translation>
            <numerusform>有 %n 封邮件无法接收；下次接收时会再试。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>Receiving cancelled: %n new message(s) kept.</source>
        <translation>
            <numerusform>接收已取消：已保留 %n 封新邮件。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No new mail.</source>
        <translation>没有新邮件。</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n new message(s).</source>
        <translation>
            <numerusform>%n 封新邮件。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+244"/>
        <source>That mail is no longer in the mailbox.</source>
        <translation>该邮件已不在邮箱中。</translation>
    </message>
    <message>
        <location line="-186"/>
        <location line="+193"/>
        <source>No records!</source>
        <translation>没有记录！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Are you sure？</source>
        <translation>确定吗？</translation>
    </message>
</context>
<context>
    <name>qm::MailReceiver</name>
    <message>
        <location filename="../src/mail/mailreceiver.cpp" line="+21"/>
        <source>Mail is being received. Please wait.</source>
        <translation>正在接收邮件，请稍候。</translation>
    </message>
</context>
<context>
    <name>qm::MailSender</name>
    <message>
        <location filename="../src/mail/mailsender.cpp" line="-247"/>
        <source>Connect server failed!</source>
        <translation>连接服务器失败！</translation>
    </message>
    <message>
        <location line="+129"/>
        <source>No recipient was accepted:
%1</source>
        <translation>没有收件人被接受：
%1</translation>
    </message>
    <message>
        <location filename="../src/mail/outgoingmail.cpp" line="-109"/>
        <source>The attachment %1 cannot be found, so the mail was not sent.</source>
        <translation>找不到附件 %1，因此邮件没有发送。</translation>
    </message>
</context>
<context>
    <name>qm::MailWindow</name>
    <message>
        <location filename="../src/mail/mailwindow.cpp" line="+48"/>
        <source>It&apos;s receiving mails.....</source>
        <translation>正在接收邮件.....</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send successful!</source>
        <translation>发送成功！</translation>
    </message>
    <message>
        <location line="+129"/>
        <source>Send mail</source>
        <translation>发送邮件</translation>
    </message>
    <message>
        <location line="+28"/>
        <location line="+224"/>
        <source>Attach</source>
        <translation>附件</translation>
    </message>
    <message>
        <location line="-222"/>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>To</source>
        <translation>收件人</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>From</source>
        <translation>发件人</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CC</source>
        <translation>抄送</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Subject</source>
        <translation>主题</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Attachment</source>
        <translation>附件</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Loading…</source>
        <translation>正在加载…</translation>
    </message>
    <message>
        <location line="+122"/>
        <source>The mail cannot be shown as a page: %1</source>
        <translation>无法将邮件显示为网页：%1</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>The attachments come to %1 in total. Many mail servers refuse mails larger than 25 MB.</source>
        <translation>附件总计 %1。许多邮件服务器拒收大于 25 MB 的邮件。</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <location line="+91"/>
        <source>Recipients can&apos;t be null!</source>
        <translation>收件人不能为空！</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>To is invalid!</source>
        <translation>收件人地址无效！</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>CC is invalid!</source>
        <translation>抄送地址无效！</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>The mail was sent, but the server refused these recipients:
%1</source>
        <translation>邮件已发送，但服务器拒绝了以下收件人：
%1</translation>
    </message>
</context>
<context>
    <name>qm::MainWindow</name>
    <message>
        <location filename="../src/shell/mainwindow.cpp" line="+41"/>
        <source>Hide Menu</source>
        <translation>隐藏菜单</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>View Menu</source>
        <translation>显示菜单</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>My Office</source>
        <translation>我的办公室</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Main</source>
        <translation>主菜单</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Import…</source>
        <translation>导入…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation type="vanished">设置…</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>About author</source>
        <translation>关于作者</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Hello, Now is</source>
        <translation>您好，现在是</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Distance of your Plan&apos;s Realize date have</source>
        <translation>距离您计划的实现日期还有</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Today you have 0 appointments</source>
        <translation>今天您有 0 个约会</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>You didn&apos;t setup any alert</source>
        <translation>您没有设置任何提醒</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Show/hide menu</source>
        <translation>显示/隐藏菜单</translation>
    </message>
    <message>
        <location filename="../src/shell/mainwindowmodules.cpp" line="+27"/>
        <source>e-mail panel</source>
        <translation>电子邮件面板</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>entertainment panel</source>
        <translation>娱乐面板</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>LAN messenger</source>
        <translation>局域网消息</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>The web browser cannot be started: </source>
        <translation>无法启动网页浏览器：</translation>
    </message>
    <message>
        <location filename="../src/shell/mainwindowpanels.cpp" line="+60"/>
        <source>Make Plan</source>
        <translation>制定计划</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Memo</source>
        <translation>备忘录</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Write Diary</source>
        <translation>写日记</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Address List</source>
        <translation>通讯录</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Timing Alarm</source>
        <translation>定时提醒</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+106"/>
        <source>Emails</source>
        <translation>电子邮件</translation>
    </message>
    <message>
        <location line="-105"/>
        <location line="+106"/>
        <source>My Appointment</source>
        <translation>我的约会</translation>
    </message>
    <message>
        <location line="-105"/>
        <location line="+106"/>
        <source>Website Note</source>
        <translation>网址收藏</translation>
    </message>
    <message>
        <location line="-105"/>
        <source>Web Browser</source>
        <translation>网页浏览器</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+105"/>
        <source>My Entertainment</source>
        <translation>我的娱乐</translation>
    </message>
    <message>
        <location line="-104"/>
        <location line="+105"/>
        <source>LAN Message</source>
        <translation>局域网消息</translation>
    </message>
    <message>
        <location line="-104"/>
        <source>Voice Reading</source>
        <translation>语音朗读</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Painter</source>
        <translation>画图板</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Notepaper</source>
        <translation>手写便笺</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Data Backup</source>
        <translation>数据备份</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Data Restore</source>
        <translation>数据恢复</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/shell/mainwindowtray.cpp" line="+47"/>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <location line="+85"/>
        <source>Timing alarm</source>
        <translation>定时提醒</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>The %1 cannot be opened: %2</source>
        <translation>无法打开%1：%2</translation>
    </message>
    <message>
        <location filename="../src/shell/mainwindowtray.cpp" line="-23"/>
        <source>Play Music</source>
        <translation>播放音乐</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop Music</source>
        <translation>停止音乐</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hide or View Window</source>
        <translation>隐藏或显示窗口</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hide or View Menu</source>
        <translation>隐藏或显示菜单</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Quillmate when I log in</source>
        <translation>登录时启动 Quillmate</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Quillmate</source>
        <translation>Quillmate</translation>
    </message>
</context>
<context>
    <name>qm::MediaPlayerBar</name>
    <message>
        <location filename="../src/library/mediaplayerbar.cpp" line="+20"/>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next</source>
        <translation>下一条</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Prev</source>
        <translation>上一个</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step</source>
        <translation>单步</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Record</source>
        <translation>录制</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Eject</source>
        <translation>弹出</translation>
    </message>
    <message>
        <location line="+58"/>
        <location line="+80"/>
        <source>it cannot be read</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <location line="-65"/>
        <source>The file %1 cannot be played: %2.</source>
        <translation>无法播放文件 %1：%2。</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>it is not a media file that can be played</source>
        <translation>它不是可以播放的媒体文件</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>it cannot be played</source>
        <translation>无法播放</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>no file is chosen</source>
        <translation>没有选择文件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>it does not exist</source>
        <translation>它不存在</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>it is empty</source>
        <translation>它是空的</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The media device is not open: %1</source>
        <translation>媒体设备未打开：%1</translation>
    </message>
</context>
<context>
    <name>qm::MessengerPanel</name>
    <message>
        <location filename="../src/messenger/messengerpanel.cpp" line="+90"/>
        <source>Friend</source>
        <translation>朋友</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send to desktop</source>
        <translation>发送到桌面</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Add friend</source>
        <translation>添加好友</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Messages cannot be received: port %1 is in use by another program (%2). Sending still works.</source>
        <translation>无法接收消息：端口 %1 正被另一个程序（%2）占用。仍然可以发送。</translation>
    </message>
    <message>
        <location line="+68"/>
        <source>I say&gt;&gt; </source>
        <translation>我说&gt;&gt;</translation>
    </message>
    <message numerus="yes">
        <location line="+95"/>
        <source>%n message(s) arrived faster than they can be shown and were dropped.</source>
        <translation>
            <numerusform>有 %n 条消息到达太快，来不及显示，已被丢弃。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+19"/>
        <source>A message from %1 was longer than %2 bytes and was dropped.</source>
        <translation>来自 %1 的一条消息超过 %2 字节，已被丢弃。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Message from %1</source>
        <translation>来自 %1 的消息</translation>
    </message>
</context>
<context>
    <name>qm::NotepaperWindow</name>
    <message>
        <location filename="../src/notepaper/notepaperwindow.cpp" line="+51"/>
        <location line="+120"/>
        <source>Notepaper</source>
        <translation>手写便笺</translation>
    </message>
    <message>
        <location line="-106"/>
        <source>Space</source>
        <translation>空格</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enter</source>
        <translation>回车</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location line="+105"/>
        <source>The notepaper holds writing that cannot be saved. Discard it and close Quillmate?</source>
        <translation>便笺上有无法保存的手写内容。要放弃它并关闭 Quillmate 吗？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Discard</source>
        <translation>放弃(&amp;D)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>qm::PainterWindow</name>
    <message>
        <location filename="../src/painter/painterwindow.cpp" line="+38"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Line</source>
        <translation>直线</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Round</source>
        <translation>圆角矩形</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Polygon</source>
        <translation>多边形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pencil</source>
        <translation>铅笔</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Brush</source>
        <translation>刷子</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paint</source>
        <translation>填充</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Straw</source>
        <translation>取色</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Erase</source>
        <translation>橡皮擦</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The picture has changed. Discard the changes?</source>
        <translation>图片已更改。要放弃更改吗？</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+271"/>
        <source>Painter</source>
        <translation>画图板</translation>
    </message>
    <message>
        <location line="-235"/>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Insert picture</source>
        <translation>插入图片</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Export as JPG</source>
        <translation>导出为 JPG</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>X：，Y：</source>
        <translation>X：，Y：</translation>
    </message>
    <message>
        <location line="+125"/>
        <source>The picture has changed. Save it before Quillmate closes?</source>
        <translation>图片已更改。要在 Quillmate 关闭前保存吗？</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>&amp;Discard</source>
        <translation>放弃(&amp;D)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Bitmap files (*.bmp *.BMP);;JPG picture files (*.jpg *.jpeg *.JPG *.JPEG)</source>
        <translation>位图文件 (*.bmp *.BMP);;JPG图形文件 (*.jpg *.jpeg *.JPG *.JPEG)</translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Bitmap files (*.BMP *.bmp)</source>
        <translation>位图文件 (*.BMP *.bmp)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Export JPEG picture</source>
        <translation>导出JPEG图像</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>JPEG picture files (*.jpg)</source>
        <translation>JPEG图形文件 (*.jpg)</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Width must be a whole number from %1 to %2.</source>
        <translation>宽度必须是 %1 到 %2 之间的整数。</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>X,Y: %1,%2</source>
        <translation>X,Y：%1,%2</translation>
    </message>
</context>
<context>
    <name>qm::PictureViewer</name>
    <message>
        <location filename="../src/pictures/pictureviewer.cpp" line="+203"/>
        <source>These pictures could not be read:
</source>
        <translation>以下图片无法读取：
</translation>
    </message>
</context>
<context>
    <name>qm::Pop3Client</name>
    <message>
        <location filename="../src/mail/pop3client.cpp" line="+171"/>
        <source>libcurl is not available</source>
        <translation>libcurl 不可用</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>The server did not answer.</source>
        <translation>服务器没有响应。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Receiving was cancelled.</source>
        <translation>接收已取消。</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>The server closed the connection.</source>
        <translation>服务器关闭了连接。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The server sent a line longer than %1 KB without a line end.</source>
        <translation>服务器发送了一行超过 %1 KB 且没有行结束符的数据。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The server sent less than %1 bytes a second for %2 seconds.</source>
        <translation>服务器在 %2 秒内每秒发送的数据少于 %1 字节。</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>The server sent headers without their end.</source>
        <translation>服务器发送的邮件头没有结束。</translation>
    </message>
</context>
<context>
    <name>qm::ProgressWindow</name>
    <message>
        <location filename="../src/mail/progresswindow.cpp" line="+40"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>qm::ReadMailWindow</name>
    <message>
        <location filename="../src/mail/readmailwindow.cpp" line="+120"/>
        <source>Read mail</source>
        <translation>阅读邮件</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>From</source>
        <translation>发件人</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To</source>
        <translation>收件人</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CC</source>
        <translation>抄送</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Subject</source>
        <translation>主题</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reply</source>
        <translation>回复</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reply all</source>
        <translation>全部回复</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Forward</source>
        <translation>转发</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Edit as new</source>
        <translation>作为新邮件编辑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Loading…</source>
        <translation>正在载入…</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The mail cannot be shown as a page: %1</source>
        <translation>无法以网页显示该邮件：%1</translation>
    </message>
    <message>
        <location line="+91"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open as mail</source>
        <translation>作为邮件打开</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save as…</source>
        <translation>另存为…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add to calendar</source>
        <translation>添加到日历</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add to address book</source>
        <translation>添加到通讯录</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The attachment &quot;%1&quot; is no longer in the mailbox folder.</source>
        <translation>附件“%1”已不在邮箱文件夹中。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&quot;%1&quot; is a program or a script: opening it may run it. Open it only if you trust its sender.
Open it?</source>
        <translation>“%1”是程序或脚本：打开它可能会运行它。只有在信任发件人时才打开。
要打开吗？</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>No program on this computer opens &quot;%1&quot;.</source>
        <translation>这台电脑上没有能打开“%1”的程序。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Save attachment</source>
        <translation>保存附件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cannot save &quot;%1&quot; as %2: %3</source>
        <translation>无法将“%1”保存为 %2：%3</translation>
    </message>
</context>
<context>
    <name>qm::ReaderWindow</name>
    <message>
        <location filename="../src/reader/readerwindow.cpp" line="+72"/>
        <source>Voice Reading</source>
        <translation>语音朗读</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Type or paste the text to read aloud:</source>
        <translation>输入或粘贴要朗读的文本：</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Voice</source>
        <translation>语音</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Speed</source>
        <translation>语速</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>450 words/min</source>
        <translation>每分钟 450 词</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 words/min</source>
        <translation>每分钟 %1 词</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+152"/>
        <source>Save as WAV</source>
        <translation>另存为 WAV</translation>
    </message>
    <message>
        <location line="-114"/>
        <source>No sound output was found. Use &quot;Save as WAV&quot; to keep the speech.</source>
        <translation>没有找到声音输出设备。请使用“另存为 WAV”保存朗读的语音。</translation>
    </message>
    <message>
        <location line="+109"/>
        <source>There is no text to read.</source>
        <translation>没有要朗读的文本。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>WAV sound (*.wav)</source>
        <translation>WAV 声音 (*.wav)</translation>
    </message>
</context>
<context>
    <name>qm::ReceiveFailure</name>
    <message>
        <source>Receiving stopped: %1</source>
        <translation type="vanished">接收已停止：%1</translation>
    </message>
</context>
<context>
    <name>qm::RecordDialog</name>
    <message>
        <location filename="../src/records/recorddialogs.cpp" line="+93"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>qm::RecordPanel</name>
    <message>
        <location filename="../src/records/recordpanel.cpp" line="+64"/>
        <source>Prior</source>
        <translation>上一条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next</source>
        <translation>下一条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Printing is not available yet</source>
        <translation>暂时无法打印</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Query</source>
        <translation>查询</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location line="+88"/>
        <source>No records!</source>
        <translation>没有记录！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Are you sure？</source>
        <translation>确定吗？</translation>
    </message>
</context>
<context>
    <name>qm::RecordQuery</name>
    <message>
        <location filename="../src/store/recordediting.cpp" line="+38"/>
        <location line="+135"/>
        <location line="+31"/>
        <location line="+29"/>
        <source>%1: Cannot modify a read-only dataset</source>
        <translation>%1：无法修改只读数据集</translation>
    </message>
    <message>
        <location line="-162"/>
        <location line="+255"/>
        <source>%1: Dataset not in edit or insert mode</source>
        <translation>%1：数据集不处于编辑或插入状态</translation>
    </message>
    <message>
        <location line="-218"/>
        <source>%1: The row cannot be found for updating; it may have been deleted by another user.</source>
        <translation>%1：找不到要更新的行；它可能已被其他用户删除。</translation>
    </message>
    <message>
        <location line="+197"/>
        <source>&apos;%1&apos; is not a valid boolean value for field &apos;%2&apos;</source>
        <translation>“%1”不是字段“%2”的有效布尔值</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1: No column %2</source>
        <translation>%1：没有列 %2</translation>
    </message>
    <message>
        <location filename="../src/store/recordquery.cpp" line="+82"/>
        <source>%1: Cannot perform this operation on a closed dataset</source>
        <translation>%1：无法对已关闭的数据集执行此操作</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1: Cannot perform this operation on an empty dataset</source>
        <translation>%1：无法对空数据集执行此操作</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>%1: No SQL statement available</source>
        <translation>%1：没有可用的 SQL 语句</translation>
    </message>
    <message>
        <location line="+518"/>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1：找不到字段“%2”</translation>
    </message>
</context>
<context>
    <name>qm::Reminders</name>
    <message>
        <location filename="../src/reminders/reminders.cpp" line="+96"/>
        <source> It is passed over until it is corrected.</source>
        <translation>在更正之前会跳过它。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Some reminders cannot be read and are passed over until they are corrected:
</source>
        <translation>有些提醒无法读取，在更正之前会被跳过：
</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>
... and %1 more.</source>
        <translation>
... 还有 %1 个。</translation>
    </message>
</context>
<context>
    <name>qm::RepeatDialog</name>
    <message>
        <location filename="../src/reminders/repeatdialog.cpp" line="+32"/>
        <source>Repeat</source>
        <translation>重复</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Repeat:</source>
        <translation>重复(&amp;R)：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ends:</source>
        <translation>结束：</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&amp;Next occurrences (untick one to skip it):</source>
        <translation>接下来的日期（取消勾选可跳过）(&amp;N)：</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>As imported</source>
        <translation>按导入的规则</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Does not repeat</source>
        <translation>不重复</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Daily</source>
        <translation>每天</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Weekly</source>
        <translation>每周</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Monthly</source>
        <translation>每月</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Yearly</source>
        <translation>每年</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>every </source>
        <translation>每 </translation>
    </message>
    <message>
        <location line="+42"/>
        <source>On day %1</source>
        <translation>在 %1 日</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+2"/>
        <source>On the %1</source>
        <translation>在%1</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>N&amp;ever</source>
        <translation>从不(&amp;E)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;On</source>
        <translation>于(&amp;O)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;After</source>
        <translation>重复(&amp;A)</translation>
    </message>
    <message>
        <location line="+86"/>
        <source>day</source>
        <translation>天</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>days</source>
        <comment>after &apos;every N&apos;</comment>
        <translation>天</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>week</source>
        <translation>周</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>weeks</source>
        <comment>after &apos;every N&apos;</comment>
        <translation>周</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>month</source>
        <translation>个月</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>months</source>
        <comment>after &apos;every N&apos;</comment>
        <translation>个月</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>year</source>
        <translation>年</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>years</source>
        <comment>after &apos;every N&apos;</comment>
        <translation>年</translation>
    </message>
    <message>
        <location line="+4"/>
        <source> time</source>
        <translation> 次</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> times</source>
        <comment>after a count</comment>
        <translation> 次</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+33"/>
        <source>Repeats: %1</source>
        <translation>重复：%1</translation>
    </message>
</context>
<context>
    <name>qm::ReportPageView</name>
    <message>
        <location filename="../src/reports/reportpageview.cpp" line="+154"/>
        <source>This page cannot be shown: %1</source>
        <translation>无法显示此页：%1</translation>
    </message>
</context>
<context>
    <name>qm::ReportPreviewWindow</name>
    <message>
        <location filename="../src/reports/reportpreviewwindow.cpp" line="+30"/>
        <source>Pages</source>
        <translation>页面</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Print…</source>
        <translation>打印…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>First page</source>
        <translation>第一页</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next page</source>
        <translation>下一页</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last page</source>
        <translation>最后一页</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>First</source>
        <translation>首页</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Previous</source>
        <translation>上一页</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next</source>
        <translation>下一条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last</source>
        <translation>末页</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+6"/>
        <source>Page</source>
        <translation>页</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Fit width</source>
        <translation>适合宽度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fit page</source>
        <translation>适合页面</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>of %1</source>
        <translation>共 %1 页</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Printing %1…</source>
        <translation>正在打印 %1…</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The report could not be printed on %1.</source>
        <translation>无法在 %1 上打印报表。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The report could not be written to %1.</source>
        <translation>无法将报表写入 %1。</translation>
    </message>
</context>
<context>
    <name>qm::SearchEverythingBox</name>
    <message>
        <location filename="../src/search/searcheverythingbox.cpp" line="+26"/>
        <location line="+1"/>
        <location line="+47"/>
        <source>Search everything</source>
        <translation>搜索全部</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Search results</source>
        <translation>搜索结果</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Search everything (indexing: %1 of %2)</source>
        <translation>搜索全部（正在建立索引：%1 / %2）</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The search index could not be built: %1</source>
        <translation>无法建立搜索索引：%1</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Nothing found</source>
        <translation>没有找到</translation>
    </message>
</context>
<context>
    <name>qm::SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation type="vanished">设置</translation>
    </message>
</context>
<context>
    <name>qm::SingleInstance</name>
    <message>
        <location filename="../src/shell/singleinstance.cpp" line="+64"/>
        <source>Quillmate cannot make sure that it runs only once: %1. A second start will open a second copy. Remove that folder or set XDG_RUNTIME_DIR to a private folder of yours.</source>
        <translation>Quillmate 无法确保只运行一个实例：%1。再次启动会打开第二个副本。请删除该文件夹，或将 XDG_RUNTIME_DIR 设为您自己的私有文件夹。</translation>
    </message>
</context>
<context>
    <name>qm::ThumbnailView</name>
    <message>
        <location filename="../src/pictures/pictureviewer.cpp" line="-152"/>
        <source>cannot be read</source>
        <translation>无法读取</translation>
    </message>
</context>
<context>
    <name>qm::TimedRowsPanel</name>
    <message>
        <location filename="../src/reminders/timedrowspanel.cpp" line="+54"/>
        <source>Search by this date</source>
        <translation>按此日期搜索</translation>
    </message>
    <message>
        <location line="+95"/>
        <source>&amp;Repeat...</source>
        <translation>重复(&amp;R)...</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Repeats: %1</source>
        <translation>重复：%1</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Add a row first, then choose how it repeats.</source>
        <translation>请先添加一行，再选择它如何重复。</translation>
    </message>
</context>
<context>
    <name>qm::VideoWindow</name>
    <message>
        <location filename="../src/library/videowindow.cpp" line="+12"/>
        <source>MTV</source>
        <translation>影音</translation>
    </message>
</context>
<context>
    <name>qm::WebBrowser</name>
    <message>
        <location filename="../src/browser/webbrowser.cpp" line="+223"/>
        <source>The page at %1 says</source>
        <translation>%1 上的网页显示</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>This page tried to show more dialog boxes; they were not shown.</source>
        <translation>此网页试图显示更多对话框；它们没有显示。</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>URL</source>
        <translation>网址</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>GO</source>
        <translation>转到</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;&lt;</source>
        <translation>&lt;&lt;</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>&gt;&gt;</source>
        <translation>&gt;&gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>collect</source>
        <translation>收藏</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Home</source>
        <translation>主页</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>This page tried to open more windows.</source>
        <translation>此网页试图打开更多窗口。</translation>
    </message>
    <message>
        <location line="+63"/>
        <location line="+39"/>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <location line="-38"/>
        <source>Web Page, complete (*.html *.htm);;Web Archive, single file (*.mhtml *.mht)</source>
        <translation>网页，全部 (*.html *.htm);;网页归档，单个文件 (*.mhtml *.mht)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The page could not be saved: %1 is not a folder.</source>
        <translation>无法保存网页：%1 不是文件夹。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The page could not be saved: the folder %1 does not exist.</source>
        <translation>无法保存网页：文件夹 %1 不存在。</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>%1 was not written.</source>
        <translation>未写入 %1。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file could not be saved: </source>
        <translation>无法保存文件：</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The page could not be saved: </source>
        <translation>无法保存网页：</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>the disk that holds %1 is full.</source>
        <translation>存放 %1 的磁盘已满。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 could not be written whole.</source>
        <translation>%1 未能完整写入。</translation>
    </message>
</context>
<context>
    <name>qm::WebsiteNotesPanel</name>
    <message>
        <location filename="../src/records/websitenotespanel.cpp" line="+44"/>
        <location line="+8"/>
        <source>Query</source>
        <translation>查询</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Keyword</source>
        <translation>关键字</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prior</source>
        <translation>上一条</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next</source>
        <translation>下一条</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Add or Edit</source>
        <translation>添加或编辑</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>URL</source>
        <translation>网址</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kind</source>
        <translation>类别</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>No record!</source>
        <translation>没有记录！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Are you sure？</source>
        <translation>确定吗？</translation>
    </message>
</context>
<context>
    <name>qm::calendar</name>
    <message>
        <location filename="../src/interchange/calendaritems.cpp" line="+187"/>
        <source>event</source>
        <translation>事件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>to-do</source>
        <translation>待办事项</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>journal entry</source>
        <translation>日志条目</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The %1 number %2</source>
        <translation>第 %2 个%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The %1 &quot;%2&quot;</source>
        <translation>%1“%2”</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>It changes one occurrence of a repeating event; the series is taken as a whole.</source>
        <translation>它只更改了重复事件中的一次；整个系列按一个整体导入。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Its time zone is unknown; its time was taken as local time.</source>
        <translation>它的时区未知；其时间按本地时间处理。</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+34"/>
        <source>Its start date cannot be read.</source>
        <translation>无法读取它的开始日期。</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>It has no start date that can be read.</source>
        <translation>它没有可读取的开始日期。</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Its due date cannot be read.</source>
        <translation>无法读取它的截止日期。</translation>
    </message>
    <message>
        <location line="+206"/>
        <source>Its date or time cannot be read.</source>
        <translation>无法读取它的日期或时间。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The %1 row &quot;%2&quot;</source>
        <translation>表 %1 中的行“%2”</translation>
    </message>
    <message>
        <location line="+166"/>
        <location line="+14"/>
        <source>The file</source>
        <translation>该文件</translation>
    </message>
    <message>
        <location line="-14"/>
        <source>It ends before END:VCALENDAR; what follows its last complete item was left out.</source>
        <translation>它在 END:VCALENDAR 之前就结束了；最后一个完整条目之后的内容未被导入。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>It holds no iCalendar data.</source>
        <translation>它不包含 iCalendar 数据。</translation>
    </message>
</context>
<context>
    <name>qm::interchange</name>
    <message>
        <location filename="../src/interchange/interchangestore.cpp" line="+83"/>
        <source>The card on line %1</source>
        <translation>第 %1 行的名片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The card &quot;%1&quot; (line %2)</source>
        <translation>名片“%1”（第 %2 行）</translation>
    </message>
    <message>
        <location line="-43"/>
        <source>%1 takes %2 values, not %3</source>
        <translation>%1 需要 %2 个值，而不是 %3 个</translation>
    </message>
    <message numerus="yes">
        <location line="+69"/>
        <source>… and %n more.</source>
        <translation>
            <numerusform>…… 还有 %n 个。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+10"/>
        <source>%1: %n item(s) imported.</source>
        <translation>
            <numerusform>%1：已导入 %n 个条目。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>%n item(s) were already there and were not added again.</source>
        <translation>
            <numerusform>有 %n 个条目已经存在，没有重复添加。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n item(s) left out:</source>
        <translation>
            <numerusform>有 %n 个条目未导入：</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Notes:</source>
        <translation>备注：</translation>
    </message>
    <message numerus="yes">
        <location line="+24"/>
        <source>%n photo(s) or other pictures were skipped.</source>
        <translation>
            <numerusform>跳过了 %n 张照片或其他图片。</numerusform>
        </translation>
    </message>
    <message>
        <location line="+14"/>
        <source>it has no name.</source>
        <translation>它没有名称。</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>The file %1 cannot be read: %2</source>
        <translation>无法读取文件 %1：%2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file %1 is too large to import (more than %2 MB).</source>
        <translation>文件 %1 太大，无法导入（超过 %2 MB）。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The file %1 is neither a vCard (.vcf) nor an iCalendar (.ics) file.</source>
        <translation>文件 %1 既不是 vCard（.vcf）文件，也不是 iCalendar（.ics）文件。</translation>
    </message>
</context>
<context>
    <name>qm::lan::Endpoint</name>
    <message>
        <location filename="../src/messenger/endpoint.cpp" line="+83"/>
        <source>The message could not be sent to %1: %2</source>
        <translation>无法将消息发送到 %1：%2</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Please choose or type the friend to send to.</source>
        <translation>请选择或输入要发送给的好友。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The message is too long to send (%1 bytes; at most %2 bytes fit in one message). Please shorten it.</source>
        <translation>消息太长，无法发送（%1 字节；一条消息最多 %2 字节）。请缩短后再发送。</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The computer &quot;%1&quot; cannot be found on the network.</source>
        <translation>在网络上找不到计算机“%1”。</translation>
    </message>
</context>
<context>
    <name>qm::vcard</name>
    <message>
        <location filename="../src/interchange/vcard.cpp" line="+259"/>
        <source>Line %1 is not a vCard property and was skipped.</source>
        <translation>第 %1 行不是 vCard 属性，已跳过。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Line %1 lies outside any card and was skipped.</source>
        <translation>第 %1 行不在任何名片中，已跳过。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The card that begins on line %1 ends before END:VCARD (line %2) and was left out.</source>
        <translation>从第 %1 行开始的名片在 END:VCARD 之前就结束了（第 %2 行），未被导入。</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Line %1 names an unknown character set &quot;%2&quot;; its text was read as UTF-8.</source>
        <translation>第 %1 行指定了未知的字符集“%2”；其文本按 UTF-8 读取。</translation>
    </message>
</context>
</TS>
