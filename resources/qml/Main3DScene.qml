// The clinic of the main window's 3D navigation: waiting room, pharmacy and cashier window,
// treatment room, the duty board with the picture cube, the notice panel and the reception
// desk. The hosting frame sets the texts, the view and the portrait, asks which object lies
// under a point (pickObject) and where an object shows (screenPointOf).
import QtQuick
import QtQuick3D

Item {
    id: root
    width: 960
    height: 640

    property string jiGouMingCheng: ""
    property string zuoZhenYiSheng: ""
    property string lianXiDianHua: ""
    property string tiShiText: ""
    property string portraitSource: ""
    property bool multisample: false

    // the view: degrees, model units, uniform scale
    property real viewRotX: 0
    property real viewRotY: 0
    property real viewPosX: 0
    property real viewPosY: 0
    property real viewScale: 1
    // scene units per model unit of the view's position
    readonly property real unit: 50

    property real guaXiangAngle: 0

    // the objects that answer a click, by name
    readonly property var clickable: ({
        "Text3D_DaoYiTai": daoYiTai,
        "Cube_GuaHaoShouFei": guaHaoShouFei,
        "Text3D1": zhiLiaoShi,
        "Text3D_ZuoZhenYiSheng": zuoZhenYiShengText,
        "Memo_TiShi": memoTiShi
    })

    // Name of the clickable object under a point of the view, or "". The notice card lies
    // over the scene; in the scene every solid model is pickable, so walls and furniture hide
    // what stands behind them.
    function pickObject(x, y) {
        if (memoTiShi.visible && memoTiShi.contains(memoTiShi.mapFromItem(root, x, y)))
            return "Memo_TiShi"
        // pickAll, not pick: the texts drawn in the scene take part in picking as hits
        // without a model, which would hide the plate behind each of them
        var hits = view.pickAll(x, y)
        var hit = null
        for (var i = 0; i < hits.length && !hit; ++i)
            hit = hits[i].objectHit
        while (hit) {
            if (root.clickable[hit.objectName] !== undefined)
                return hit.objectName
            hit = hit.parent
        }
        return ""
    }

    // Where a clickable object's centre shows in the view; (-1, -1) when unknown.
    function screenPointOf(name) {
        var node = root.clickable[name]
        if (node === undefined)
            return Qt.point(-1, -1)
        if (node === memoTiShi)
            return memoTiShi.mapToItem(root, memoTiShi.width / 2, memoTiShi.height / 2)
        var p = view.mapFrom3DScene(node.scenePosition)
        return Qt.point(p.x, p.y)
    }

    function turnPictureCube() {
        cubeTurn.restart()
    }

    NumberAnimation {
        id: cubeTurn
        target: root
        property: "guaXiangAngle"
        from: 0
        to: 360
        duration: 3000
        easing.type: Easing.InOutBack
    }

    component Box: Model {
        property color color: "#f2efe6"
        source: "#Cube"
        pickable: true
        materials: DefaultMaterial { diffuseColor: color }
    }

    // A plate with a line of text on its front (+Z) face.
    component Plaque: Node {
        id: plaque
        property string text: ""
        property real plateWidth: 160
        property real plateHeight: 44
        property color plate: "#2f6f5e"
        property color ink: "white"
        property int pixelSize: 26
        Model {
            source: "#Cube"
            scale: Qt.vector3d(plaque.plateWidth / 100, plaque.plateHeight / 100, 0.04)
            pickable: true
            materials: DefaultMaterial { diffuseColor: plaque.plate }
        }
        Node {
            z: 2.5
            Text {
                anchors.centerIn: parent
                text: plaque.text
                color: plaque.ink
                font.pixelSize: plaque.pixelSize
                font.bold: true
            }
        }
    }

    View3D {
        id: view
        objectName: "Viewport3D1"
        anchors.fill: parent
        camera: camera

        environment: SceneEnvironment {
            clearColor: "#cfe3ef"
            backgroundMode: SceneEnvironment.Color
            antialiasingMode: root.multisample ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
            antialiasingQuality: SceneEnvironment.Medium
        }

        PerspectiveCamera {
            id: camera
            position: Qt.vector3d(0, 420, 1150)
            eulerRotation.x: -11
            fieldOfView: 45
            clipFar: 6000
        }

        DirectionalLight {
            eulerRotation.x: -40
            eulerRotation.y: -25
            brightness: 1.0
            ambientColor: Qt.rgba(0.45, 0.45, 0.45, 1.0)
        }
        PointLight {
            position: Qt.vector3d(0, 500, 350)
            brightness: 0.5
        }

        Node {
            id: house
            objectName: "Dummy_House"
            position: Qt.vector3d(root.viewPosX * root.unit, -root.viewPosY * root.unit, 0)
            eulerRotation: Qt.vector3d(root.viewRotX, root.viewRotY, 0)
            scale: Qt.vector3d(root.viewScale, root.viewScale, root.viewScale)

            // floor and walls
            Box { objectName: "Floor"; color: "#d9c9a6"; position: Qt.vector3d(0, -5, 0); scale: Qt.vector3d(10, 0.1, 8) }
            Box { objectName: "Wall_Back"; color: "#eef3f4"; position: Qt.vector3d(0, 200, -400); scale: Qt.vector3d(10, 4, 0.1) }
            Box { objectName: "Wall_Left"; color: "#f2efe6"; position: Qt.vector3d(-500, 200, 0); scale: Qt.vector3d(0.1, 4, 8) }
            Box { objectName: "Wall_Right"; color: "#f2efe6"; position: Qt.vector3d(500, 200, 0); scale: Qt.vector3d(0.1, 4, 8) }

            // waiting-room seats: two rows of four
            Repeater3D {
                model: 8
                delegate: Node {
                    x: -330 + (index % 4) * 75
                    z: 130 + Math.floor(index / 4) * 110
                    Box { color: "#4f7fa8"; y: 40; scale: Qt.vector3d(0.5, 0.08, 0.5) }
                    Box { color: "#4f7fa8"; y: 72; z: -22; scale: Qt.vector3d(0.5, 0.6, 0.06) }
                    Box { color: "#555555"; y: 18; scale: Qt.vector3d(0.08, 0.36, 0.08) }
                }
            }
            // a plant in the corner
            Box { color: "#8a5a3c"; position: Qt.vector3d(-440, 25, 330); scale: Qt.vector3d(0.4, 0.5, 0.4) }
            Model {
                source: "#Sphere"
                position: Qt.vector3d(-440, 85, 330)
                scale: Qt.vector3d(0.8, 0.9, 0.8)
                pickable: true
                materials: DefaultMaterial { diffuseColor: "#3f8f4a" }
            }

            // left wall: pharmacy and cashier window
            Model {
                id: guaHaoShouFei
                objectName: "Cube_GuaHaoShouFei"
                source: "#Cube"
                position: Qt.vector3d(-455, 55, -80)
                scale: Qt.vector3d(0.8, 1.1, 2.6)
                pickable: true
                materials: DefaultMaterial { diffuseColor: "#c8a165" }
            }
            Box { color: "#a7d3e8"; position: Qt.vector3d(-494, 190, -80); scale: Qt.vector3d(0.04, 1.0, 2.4) }
            Plaque {
                objectName: "Text3D_YaoFangShouFei"
                text: "药房收费"
                position: Qt.vector3d(-490, 300, -80)
                eulerRotation.y: 90
                plateWidth: 220
                plateHeight: 52
                pixelSize: 34
            }

            // right wall: treatment room door and sign, and a picture panel
            Box { color: "#8fb3c9"; position: Qt.vector3d(494, 110, -80); scale: Qt.vector3d(0.04, 2.2, 1.2) }
            Plaque {
                id: zhiLiaoShi
                objectName: "Text3D1"
                text: "治疗室"
                position: Qt.vector3d(490, 270, -80)
                eulerRotation.y: -90
                plateWidth: 180
                plateHeight: 52
                pixelSize: 34
                plate: "#3d6f9e"
            }
            Model {
                objectName: "Picture_Panel"
                source: "#Rectangle"
                position: Qt.vector3d(494, 200, 220)
                eulerRotation.y: -90
                scale: Qt.vector3d(1.8, 1.2, 1)
                pickable: true
                materials: DefaultMaterial {
                    diffuseMap: Texture {
                        sourceItem: Rectangle {
                            width: 256
                            height: 170
                            gradient: Gradient {
                                GradientStop { position: 0.0; color: "#9fd3a8" }
                                GradientStop { position: 1.0; color: "#3f7f6a" }
                            }
                            Text {
                                anchors.centerIn: parent
                                text: "健康生活"
                                color: "white"
                                font.pixelSize: 40
                                font.bold: true
                            }
                        }
                    }
                }
            }

            // back wall: institution, doctor on duty, phone, picture cube, notices
            Plaque {
                objectName: "Text3D_JiGouMingCheng"
                text: root.jiGouMingCheng
                position: Qt.vector3d(0, 362, -393)
                plateWidth: 600
                plateHeight: 64
                pixelSize: 42
                plate: "#8c2f2f"
            }
            Plaque {
                objectName: "Text3D_JinRiZuoZhen"
                text: "今日坐诊"
                position: Qt.vector3d(-330, 280, -393)
                plateWidth: 170
                plateHeight: 42
                pixelSize: 28
            }
            Plaque {
                id: zuoZhenYiShengText
                objectName: "Text3D_ZuoZhenYiSheng"
                text: root.zuoZhenYiSheng
                position: Qt.vector3d(-330, 224, -393)
                plateWidth: 220
                plateHeight: 50
                pixelSize: 32
                plate: "#f5f1d8"
                ink: "#1f3f6f"
            }
            Plaque {
                objectName: "Text3D_LianXiDianHua"
                text: root.lianXiDianHua
                position: Qt.vector3d(-330, 170, -393)
                plateWidth: 260
                plateHeight: 38
                pixelSize: 22
                plate: "#f5f1d8"
                ink: "#333333"
            }
            Model {
                objectName: "Cube_GuaXiang"
                source: "#Cube"
                position: Qt.vector3d(-120, 230, -340)
                eulerRotation.y: root.guaXiangAngle
                scale: Qt.vector3d(0.9, 0.9, 0.9)
                pickable: true
                materials: DefaultMaterial {
                    objectName: "LightMaterialSource_GuaXiang"
                    diffuseMap: Texture {
                        sourceItem: Image {
                            width: 256
                            height: 256
                            source: root.portraitSource
                            fillMode: Image.PreserveAspectCrop
                            cache: false
                        }
                    }
                }
            }
            // reception desk
            Node {
                id: welcomeTable
                objectName: "Dummy_WelcomeTable"
                position: Qt.vector3d(170, 0, 120)
                Box { color: "#e0d2b8"; y: 47; scale: Qt.vector3d(2.6, 0.95, 0.8) }
                Box { color: "#7a5a3a"; y: 97; scale: Qt.vector3d(2.7, 0.06, 0.9) }
                Plaque {
                    id: daoYiTai
                    objectName: "Text3D_DaoYiTai"
                    text: "导医台"
                    position: Qt.vector3d(0, 52, 42)
                    plateWidth: 190
                    plateHeight: 56
                    pixelSize: 36
                    plate: "#b8452f"
                    }
            }
        }
    }

    // The six counts that need attention: a card over the corner of the view, drawn at screen
    // size, so they read on a small screen and whatever the zoom or turn of the model.
    Rectangle {
        id: memoTiShi
        objectName: "Memo_TiShi"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        width: tiShi.implicitWidth + 24
        height: tiShi.implicitHeight + 16
        radius: 6
        color: "#f0fffdf4"
        border.color: "#b9a878"
        visible: root.tiShiText.length > 0
        Text {
            id: tiShi
            objectName: "Text_TiShi"
            anchors.centerIn: parent
            text: root.tiShiText.replace(/\r/g, "")
            color: "#202020"
            font.pixelSize: Math.max(14, Math.min(18, Math.round(root.height / 36)))
            lineHeight: 1.15
        }
    }
}
