// The turning cube of the contact dialog: the product's short name on its faces, one turn
// around the vertical axis every 4 seconds, endlessly.
import QtQuick
import QtQuick3D

Item {
    id: root
    width: 240
    height: 240
    property string productName: ""
    property bool multisample: false

    View3D {
        anchors.fill: parent
        camera: camera
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: "#f4f6f8"
            antialiasingMode: root.multisample ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
            antialiasingQuality: SceneEnvironment.Medium
        }
        PerspectiveCamera { id: camera; z: 330; y: 40; eulerRotation.x: -8 }
        DirectionalLight { eulerRotation.x: -35; eulerRotation.y: -25; brightness: 1.2 }
        DirectionalLight { eulerRotation.x: 10; eulerRotation.y: 150; brightness: 0.5 }

        Node {
            id: cube
            eulerRotation.x: 0
            NumberAnimation on eulerRotation.y { from: 0; to: 360; duration: 4000; loops: Animation.Infinite }
            Model {
                source: "#Cube"
                scale: Qt.vector3d(1.3, 1.3, 1.3)
                materials: [ PrincipledMaterial { baseColor: "#2d6cb5"; roughness: 0.4 } ]
            }
            Repeater3D {
                model: 4
                Node {
                    eulerRotation.y: index * 90
                    Node {
                        z: 66
                        Text {
                            anchors.centerIn: parent
                            text: root.productName
                            color: "white"
                            font.pixelSize: 30
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
}
